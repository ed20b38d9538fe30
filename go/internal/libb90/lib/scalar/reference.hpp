// The plain loops that define what every kernel must produce: the scalar kernel is made of
// them, and the vector kernels hand them the few bytes or groups too short for a step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encode/encode.hpp"
#include "format/format.hpp"

namespace b90::reference {

// The digits of from[0, size) to `to`, in order; returns their count. `to` is `from`, to
// compact in place, or lies apart from it. Every byte is copied; the write position moves on
// only past digits.
inline std::size_t compact(const unsigned char* from, std::size_t size, unsigned char* to) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = from[i];
    to[count] = c;
    count += is_significant(c);
  }
  return count;
}

inline std::size_t count_digits(const unsigned char* bytes, std::size_t size) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    count += is_significant(bytes[i]);
  }
  return count;
}

// Decodes the `groups` groups at chars into out[0, 4 * groups); `out` may lie up to four bytes
// before `chars`, as each group is read before its bytes are stored.
inline void decode_groups(const unsigned char* chars, std::size_t groups, unsigned char* out) {
  for (std::size_t g = 0; g < groups; ++g) {
    store_group_value(decode_group(chars + g * GROUP_CHARS), out + g * GROUP_BYTES);
  }
}

// A group's value in full, above 2^32 - 1 too.
inline std::uint64_t group_value(const unsigned char* chars) {
  std::uint64_t value = 0;
  for (std::size_t i = GROUP_CHARS; i-- > 0;) {
    value = value * DIGIT_BASE + (chars[i] - DIGIT_OFFSET);
  }
  return value;
}

inline bool any_overflow(const unsigned char* chars, std::size_t groups) {
  for (std::size_t g = 0; g < groups; ++g) {
    if (group_value(chars + g * GROUP_CHARS) > UINT32_MAX) {
      return true;
    }
  }
  return false;
}

// The same, looking closer only at groups whose top digit is above 64.
inline bool any_overflow_screened(const unsigned char* chars, std::size_t groups) {
  for (std::size_t g = 0; g < groups; ++g) {
    const unsigned char* group = chars + g * GROUP_CHARS;
    if (group[GROUP_CHARS - 1] >= DIGIT_OFFSET + MAX_TOP_DIGIT && group_value(group) > UINT32_MAX) {
      return true;
    }
  }
  return false;
}

inline bool decode_and_find_overflow(const unsigned char* chars, std::size_t groups,
                                     unsigned char* out) {
  bool over = false;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint64_t value = group_value(chars + g * GROUP_CHARS);
    over = over || value > UINT32_MAX;
    store_group_value(static_cast<std::uint32_t>(value), out + g * GROUP_BYTES);
  }
  return over;
}

// Encodes bytes[0, 4 * groups) as chars[0, 5 * groups).
inline void encode_groups(const unsigned char* bytes, std::size_t groups, unsigned char* chars) {
  for (std::size_t g = 0; g < groups; ++g) {
    encode_group(load_group_value(bytes + g * GROUP_BYTES), chars + g * GROUP_CHARS);
  }
}

}  // namespace b90::reference
