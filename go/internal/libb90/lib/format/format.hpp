// The base-90 group encoding: every four bytes are five characters from '!' (33) to 'z' (122),
// least significant base-90 digit first. Shared by the decoder and the encoder.
#pragma once

#include <b90.h>

#include <cstddef>
#include <cstdint>

namespace b90 {

inline constexpr unsigned DIGIT_OFFSET = 33;  // code of the digit 0, '!'
inline constexpr unsigned DIGIT_BASE = 90;
inline constexpr std::size_t GROUP_CHARS = 5;
inline constexpr std::size_t GROUP_BYTES = 4;

// The weights of a group's digits 2 and 4, 90^2 and 90^4: two digits make a pair below 8100,
// and a group is low pair + 8100 * high pair + 65610000 * digit 4.
inline constexpr std::uint32_t PAIR_WEIGHT = DIGIT_BASE * DIGIT_BASE;
inline constexpr std::uint32_t TOP_DIGIT_WEIGHT = PAIR_WEIGHT * PAIR_WEIGHT;
static_assert(PAIR_WEIGHT == 8100 && TOP_DIGIT_WEIGHT == 65610000);

// A group fits in 32 bits when its top digit is below 65, or is 65 and the rest, below 65610000,
// is at most 30317295: so its value is at most 2^32 - 1.
inline constexpr std::uint32_t MAX_TOP_DIGIT = UINT32_MAX / TOP_DIGIT_WEIGHT;
inline constexpr std::uint32_t MAX_REST_UNDER_MAX_TOP =
    UINT32_MAX - MAX_TOP_DIGIT * TOP_DIGIT_WEIGHT;
static_assert(MAX_TOP_DIGIT == 65 && MAX_REST_UNDER_MAX_TOP == 30317295);

// The bytes the encoder puts between characters: the check allows them and no other skipped
// byte.
constexpr bool is_whitespace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The character that stands for digit 0; it pads a final partial group.
inline constexpr unsigned char ZERO_DIGIT_CHAR = DIGIT_OFFSET;

// Codes 33 to 122 carry digits; every other byte is skipped wherever it stands.
constexpr bool is_significant(unsigned char c) {
  return static_cast<unsigned>(c) - DIGIT_OFFSET < DIGIT_BASE;
}

// A group value goes out least significant byte first on every host.
inline void store_group_value(std::uint32_t value, unsigned char* bytes) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
  bytes[2] = static_cast<unsigned char>(value >> 16);
  bytes[3] = static_cast<unsigned char>(value >> 24);
}

// The value of five digits, chars[0] the least significant, modulo 2^32: most significant digit
// first, in unsigned arithmetic that wraps, so a group above 2^32 - 1 keeps its low 32 bits.
inline std::uint32_t decode_group(const unsigned char* chars) {
  std::uint32_t value = chars[4] - DIGIT_OFFSET;
  value = value * DIGIT_BASE + (chars[3] - DIGIT_OFFSET);
  value = value * DIGIT_BASE + (chars[2] - DIGIT_OFFSET);
  value = value * DIGIT_BASE + (chars[1] - DIGIT_OFFSET);
  value = value * DIGIT_BASE + (chars[0] - DIGIT_OFFSET);
  return value;
}

inline std::uint32_t load_group_value(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace b90
