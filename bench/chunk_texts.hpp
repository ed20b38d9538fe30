// The three kinds of text the chunk benchmarks decode, one chunk each, the same on every run,
// and the two line layouts they encode into.
#pragma once

#include <b90.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dispatch/kernel.hpp"
#include "format/format.hpp"

namespace b90::bench {

// A chunk of text, as the plain decoder read it, and the most bytes it decodes to.
inline constexpr std::size_t CHUNK_TEXT_SIZE = 10000;
inline constexpr std::size_t CHUNK_DATA_SIZE = CHUNK_TEXT_SIZE / GROUP_CHARS * GROUP_BYTES;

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

// Decodes `text` as one piece into `output`, CHUNK_DATA_SIZE bytes of room.
inline std::size_t decode_one_chunk(const kernel& k, const std::string& text,
                                    unsigned char* output) {
  decode_job job{reinterpret_cast<const unsigned char*>(text.data()),
                 text.size(),
                 output,
                 CHUNK_DATA_SIZE,
                 {},
                 0,
                 nullptr,
                 false};
  return k.decode(job).written;
}

}  // namespace b90::bench
