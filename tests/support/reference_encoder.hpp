// A deliberately plain encoder, so decoder tests can produce text for any data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/format.hpp"

namespace b90::support {

// Writes `value` as `digits` base-90 characters, least significant first.
inline void append_digits(std::uint64_t value, std::size_t digits, std::string& text) {
  for (std::size_t i = 0; i < digits; ++i) {
    text.push_back(static_cast<char>(DIGIT_OFFSET + value % DIGIT_BASE));
    value /= DIGIT_BASE;
  }
}

// Canonical text for `data`, without line breaks.
inline std::string reference_encode(const std::string& data) {
  std::string text;
  std::size_t i = 0;
  for (; i + GROUP_BYTES <= data.size(); i += GROUP_BYTES) {
    append_digits(load_group_value(reinterpret_cast<const unsigned char*>(data.data() + i)),
                  GROUP_CHARS, text);
  }
  const std::size_t rest = data.size() - i;
  if (rest > 0) {
    std::uint64_t value = 0;
    for (std::size_t k = rest; k-- > 0;) {
      value = value << 8 | static_cast<unsigned char>(data[i + k]);
    }
    append_digits(value, rest + 1, text);
  }
  return text;
}

// `text` in lines of `line_length` characters, each ended by a line feed, as the encoder lays
// its text out.
inline std::string in_lines(const std::string& text, std::size_t line_length) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); i += line_length) {
    lines += text.substr(i, line_length) + '\n';
  }
  return lines;
}

}  // namespace b90::support
