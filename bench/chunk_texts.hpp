// The three kinds of text the chunk benchmarks decode, one chunk each, the same on every run,
// and the two line layouts they encode into.
#pragma once

#include <b90.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "decode/decode.hpp"

namespace b90::bench {

inline constexpr const char* TEXT_KINDS[] = {"unbroken", "wrapped", "every_third_skipped"};

struct line_kind {
  const char* name;
  std::size_t line_length;  // 0: no line breaks
};
inline constexpr line_kind LINE_KINDS[] = {{"unbroken", 0}, {"wrapped", B90_LINE_LENGTH}};

// A fixed pseudo-random stream of digits.
inline std::string digits(std::size_t size) {
  std::string text(size, '\0');
  std::uint32_t state = 2463534242u;
  for (char& c : text) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(DIGIT_OFFSET + state % DIGIT_BASE);
  }
  return text;
}

// One chunk of digits: unbroken, in lines of 76 ended by LF, or with a space after every third.
inline std::string chunk_text(const std::string& kind) {
  const std::string plain = digits(CHUNK_TEXT_SIZE);
  std::string text;
  for (std::size_t i = 0; text.size() < CHUNK_TEXT_SIZE; ++i) {
    text.push_back(plain[i]);
    if (kind == "wrapped" && i % B90_LINE_LENGTH == B90_LINE_LENGTH - 1) {
      text.push_back('\n');
    } else if (kind == "every_third_skipped" && i % 3 == 2) {
      text.push_back(' ');
    }
  }
  text.resize(CHUNK_TEXT_SIZE);
  return text;
}

// Decodes `text` as one chunk; compaction works in place, so it starts from a fresh copy, as
// after a read.
inline std::size_t decode_one_chunk(const decode_kernel& kernel, const std::string& text,
                                    unsigned char* chunk, unsigned char* output) {
  std::memcpy(chunk, text.data(), text.size());
  std::size_t carry = 0;
  return decode_chunk(kernel, chunk, carry, text.size(), output);
}

}  // namespace b90::bench
