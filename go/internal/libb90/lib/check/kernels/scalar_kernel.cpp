// The reference: the plain loops that define what every check kernel must find.
#include <cstdint>

#include "check/kernels/kernels.hpp"
#include "decode/kernels/kernels.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::check_kernels {

// Continues a summary that may already cover bytes[0, begin): new digits land at
// digits[summary.digits], right behind those gathered before. The vector kernels end their scan
// here with the bytes that fill no whole block. `line_start` is counted from `bytes`, not from
// `begin`, so both parts of a scan agree on it.
text_summary scan_scalar(const unsigned char* bytes, std::size_t begin, std::size_t end,
                         unsigned char* digits, text_summary summary) {
  for (std::size_t i = begin; i < end; ++i) {
    const unsigned char c = bytes[i];
    if (is_significant(c)) {
      digits[summary.digits++] = c;
    }
    // One bad byte makes `clean` false for good, but the loop goes on, so the digits and line
    // feeds after it are still counted.
    summary.clean = summary.clean && (is_significant(c) || is_whitespace(c));
    if (c == '\n') {
      ++summary.line_feeds;
      summary.line_start = i + 1;
    }
  }
  return summary;
}

namespace {

// The first character is the least significant digit, so the loop runs from the last one down. The
// sum needs 64 bits: five digits reach 90^5 - 1 = 5,904,899,999, above 2^32 - 1.
std::uint64_t group_value(const unsigned char* chars) {
  std::uint64_t value = 0;
  for (std::size_t i = GROUP_CHARS; i-- > 0;) {
    value = value * DIGIT_BASE + (chars[i] - DIGIT_OFFSET);
  }
  return value;
}

}  // namespace

bool any_overflow_scalar(const unsigned char* chars, std::size_t groups) {
  for (std::size_t g = 0; g < groups; ++g) {
    if (group_value(chars + g * GROUP_CHARS) > UINT32_MAX) {
      return true;
    }
  }
  return false;
}

// Does not stop at a group that is too large: every group is stored, and the result only tells
// whether one was.
bool decode_and_find_overflow_scalar(const unsigned char* chars, std::size_t groups,
                                     unsigned char* output) {
  bool over = false;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint64_t value = group_value(chars + g * GROUP_CHARS);
    over = over || value > UINT32_MAX;
    // The cast keeps the low 32 bits, so a group of value 2^32 is stored as 0.
    store_group_value(static_cast<std::uint32_t>(value), output + g * GROUP_BYTES);
  }
  return over;
}

std::size_t count_digits_scalar(const unsigned char* bytes, std::size_t size) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    count += is_significant(bytes[i]);
  }
  return count;
}

namespace {

text_summary scan(const unsigned char* bytes, std::size_t size, unsigned char* digits) {
  // Empty input returns this start value as it is: clean, with no digits and no line feeds.
  return scan_scalar(bytes, 0, size, digits, {true, 0, 0, 0});
}

}  // namespace

const check_kernel SCALAR{"scalar",
                          cpu::always,
                          scan,
                          any_overflow_scalar,
                          decode_and_find_overflow_scalar,
                          count_digits_scalar,
                          nullptr,
                          nullptr,
                          &decode_kernels::SCALAR};

}  // namespace b90::check_kernels
