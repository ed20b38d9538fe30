/*
 * Encodes each group of the shared table by direct calls, a complete one through its 32-bit value
 * and a shorter one from its bytes, and compares the characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "encode/encode.hpp"
#include "group_vectors.hpp"

namespace b90 {
namespace {

TEST(EncodeGroup, CompleteAndFinalGroupsGiveTheirCharacters) {
  for (const support::group_vector& vector : support::group_vectors()) {
    SCOPED_TRACE(vector.chars);
    const auto* bytes = reinterpret_cast<const unsigned char*>(vector.bytes.data());
    unsigned char chars[GROUP_CHARS] = {};
    std::size_t size = GROUP_CHARS;
    if (vector.bytes.size() == GROUP_BYTES) {
      encode_group(load_group_value(bytes), chars);
    } else {
      size = encode_final_group(bytes, vector.bytes.size(), chars);
    }
    EXPECT_EQ(std::string(chars, chars + size), vector.chars);
  }
  // No bytes give no characters, and the null pointer must not be read.
  unsigned char chars[GROUP_CHARS] = {};
  EXPECT_EQ(encode_final_group(nullptr, 0, chars), 0u);
}

}  // namespace
}  // namespace b90
