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

// A stage of the encoder's text: 152 groups are 760 characters, exactly ten lines of
// B90_LINE_LENGTH, so that a stage which starts a line ends one; and as each line moves the
// groups on by one character, every fifth line starts with a group.
inline constexpr std::size_t STAGE_GROUPS = 152;
// A stage in lines of 76: its characters and the line feeds of its ten lines.
inline constexpr std::size_t STAGE_LINE_BYTES = STAGE_GROUPS * GROUP_CHARS + 10;
static_assert(STAGE_GROUPS * GROUP_CHARS == 10 * B90_LINE_LENGTH && B90_LINE_LENGTH % 5 == 1);

// How many lines of 76 after a line's start, where `carry` characters of a group stand before
// the line, the next line that starts with a group is: each line moves the groups on by one.
constexpr std::size_t lines_to_group_start(std::size_t carry) {
  return (GROUP_CHARS - carry % GROUP_CHARS) % GROUP_CHARS;
}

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

// Where stages of lines of 76 may start in text[0, size), given `carry` characters of a group
// before it: the first line after the first byte among its first 77 that is not a digit (a line
// end) at which the groups start, or `size` if that lies beyond; 0 if there is no line end so
// close. A guess: its callers take stages there only as far as they prove sound.
inline std::size_t line_stages_start(const unsigned char* text, std::size_t size,
                                     std::size_t carry) {
  const std::size_t reach = size < B90_LINE_LENGTH + 1 ? size : B90_LINE_LENGTH + 1;
  std::size_t end = 0;
  while (end < reach && is_significant(text[end])) {
    ++end;
  }
  if (end == reach) {
    return 0;
  }
  const std::size_t start = end + 1 + lines_to_group_start(carry + end) * (B90_LINE_LENGTH + 1);
  return start < size ? start : size;
}

// A group value goes out least significant byte first on every host.
inline void store_group_value(std::uint32_t value, unsigned char* bytes) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
  bytes[2] = static_cast<unsigned char>(value >> 16);
  bytes[3] = static_cast<unsigned char>(value >> 24);
}

inline std::uint32_t load_group_value(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace b90
