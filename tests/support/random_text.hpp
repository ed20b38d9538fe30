// Reproducible data and text for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "format/format.hpp"

namespace b90::support {

inline std::string random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(random());
  }
  return bytes;
}

// Every byte value that is not a digit.
inline std::string skipped_byte_values() {
  std::string values;
  for (int c = 0; c < 256; ++c) {
    if (!is_significant(static_cast<unsigned char>(c))) {
      values.push_back(static_cast<char>(c));
    }
  }
  return values;
}

// `size` bytes, each a skipped one with probability `skipped_share`, else a random digit.
inline std::string random_text(std::size_t size, double skipped_share, std::uint32_t seed) {
  const std::string skipped = skipped_byte_values();
  std::mt19937 random(seed);
  std::bernoulli_distribution is_skipped(skipped_share);
  std::string text(size, '\0');
  for (char& c : text) {
    c = is_skipped(random) ? skipped[random() % skipped.size()]
                           : static_cast<char>(DIGIT_OFFSET + random() % DIGIT_BASE);
  }
  return text;
}

// Canonical text with a run of skipped bytes after every `every`-th character.
inline std::string interleave(const std::string& text, std::size_t every,
                              const std::string& skipped) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    result.push_back(text[i]);
    if ((i + 1) % every == 0) {
      result += skipped;
    }
  }
  return result;
}

}  // namespace b90::support
