// Groups and their bytes, for the group tests of both directions and of every kernel.
#pragma once

#include <string>
#include <vector>

namespace b90::support {

struct group_vector {
  std::string bytes;  // 4 for a complete group, 1 to 3 for a final partial one
  std::string chars;  // what the encoder writes for them
};

// Complete groups: the smallest, each digit's weight, the largest; then final partial groups.
inline const std::vector<group_vector>& group_vectors() {
  static const std::vector<group_vector> vectors = {
      {std::string(4, '\0'), "!!!!!"},
      {std::string("\x01\0\0\0", 4), "\"!!!!"},
      {std::string("\x5A\0\0\0", 4), "!\"!!!"},
      {std::string("\xA4\x1F\0\0", 4), "!!\"!!"},      // 8100
      {std::string("\xA8\x1F\x0B\0", 4), "!!!\"!"},    // 729000
      {std::string("\x10\x21\xE9\x03", 4), "!!!!\""},  // 65610000
      {"\xFF\xFF\xFF\xFF", "loUJb"},
      {std::string(1, '\0'), "!!"},
      {"\xB5", "\"#"},
      {"\xA1\x5F", "\"#$"},
      {"\x41\xDE\x2C", "\"#$%"},
      {"\xFF\xFF\xFF", "N8\"8"},
  };
  return vectors;
}

// The complete groups of the table, concatenated: their bytes, and their characters.
inline group_vector complete_groups() {
  group_vector all;
  for (const group_vector& vector : group_vectors()) {
    if (vector.bytes.size() == 4) {
      all.bytes += vector.bytes;
      all.chars += vector.chars;
    }
  }
  return all;
}

}  // namespace b90::support
