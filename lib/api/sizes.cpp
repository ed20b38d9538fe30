/*
 * Works out how long encoded text and decoded data will be, without doing either conversion.
 * Encoded sizes take the digit count first and then add line feeds for the starting column, while
 * decoded sizes come from a digit count made by the best kernel. Overflow travels as an empty
 * optional internally and becomes SIZE_MAX at the C API.
 */
#include "api/sizes.hpp"

#include <b90.h>

#include <cstdint>

#include "dispatch/kernel.hpp"
#include "format/format.hpp"

namespace b90::api {

std::optional<std::size_t> encoded_chars(std::size_t size) {
  const std::size_t rest = size % GROUP_BYTES;
  std::size_t chars = 0;
  if (__builtin_mul_overflow(size / GROUP_BYTES, GROUP_CHARS, &chars) ||
      __builtin_add_overflow(chars, rest == 0 ? 0 : rest + 1, &chars)) {
    return std::nullopt;
  }
  return chars;
}

std::optional<std::size_t> with_line_feeds(std::size_t chars, std::size_t line_length,
                                           std::size_t column, bool end_last_line) {
  if (line_length == 0) {
    return chars;
  }
  // column < line_length, but column + chars % line_length may pass SIZE_MAX for lines longer
  // than half of it: the rest is compared with the room left on the line instead.
  const std::size_t rest = chars % line_length;
  const std::size_t left = line_length - column;
  // With 10 characters, lines of 4 and column 3, rest is 2 and left is 1, giving 2 + 1 feeds.
  std::size_t feeds = chars / line_length + (rest >= left ? 1 : 0);
  // A line filled exactly already has its feed, and an empty line gets none, so empty input
  // encodes to nothing.
  if (end_last_line && (rest >= left ? rest != left : column + rest != 0)) {
    ++feeds;
  }
  std::size_t total = 0;
  if (__builtin_add_overflow(chars, feeds, &total)) {
    return std::nullopt;
  }
  return total;
}

// Digits are divided before the carry is added, to avoid overflow: 12 digits and a carry of 3 give
// 8 + 4 bytes.
std::size_t group_bytes(std::size_t digits, std::size_t carry) {
  return digits / GROUP_CHARS * GROUP_BYTES +
         (digits % GROUP_CHARS + carry) / GROUP_CHARS * GROUP_BYTES;
}

std::size_t count_digits(const unsigned char* text, std::size_t size) {
  return best_kernel().count_digits(text, size);
}

}  // namespace b90::api

using namespace b90;

size_t b90_encoded_size(size_t data_size, size_t line_length) {
  const std::optional<std::size_t> chars = api::encoded_chars(data_size);
  if (!chars) {
    return SIZE_MAX;
  }
  return api::with_line_feeds(*chars, line_length, 0, true).value_or(SIZE_MAX);
}

size_t b90_decoded_size_max(size_t text_size) {
  const std::size_t rest = text_size % GROUP_CHARS;
  // A lone leftover digit yields no byte; 7 digits give 4 + 1.
  return text_size / GROUP_CHARS * GROUP_BYTES + (rest < 2 ? 0 : rest - 1);
}

size_t b90_decoded_size(const void* text, size_t text_size) {
  if (text == nullptr) {
    return text_size == 0 ? 0 : SIZE_MAX;
  }
  return b90_decoded_size_max(
      api::count_digits(static_cast<const unsigned char*>(text), text_size));
}
