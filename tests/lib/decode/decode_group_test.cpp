/*
 * Decodes each group of a shared table by direct calls, without a kernel, and compares the bytes,
 * then pins the edges: a value past 32 bits and groups too short to hold a byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "decode/decode.hpp"
#include "group_vectors.hpp"

namespace b90 {
namespace {

const unsigned char* as_bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

TEST(DecodeGroup, CompleteAndFinalGroupsGiveTheirBytes) {
  for (const support::group_vector& vector : support::group_vectors()) {
    SCOPED_TRACE(vector.chars);
    unsigned char bytes[GROUP_BYTES] = {};
    std::size_t size = GROUP_BYTES;
    if (vector.chars.size() == GROUP_CHARS) {
      store_group_value(decode_group(as_bytes(vector.chars)), bytes);
    } else {
      size = decode_final_group(as_bytes(vector.chars), vector.chars.size(), bytes);
    }
    EXPECT_EQ(std::string(bytes, bytes + size), vector.bytes);
  }
}

TEST(DecodeGroup, ValuesAbove32BitsWrapAndALoneCharacterGivesNothing) {
  EXPECT_EQ(decode_group(as_bytes("zzzzz")), 1609932703u);  // 5904899999 modulo 2^32
  unsigned char bytes[GROUP_BYTES] = {};
  // A final group of n characters holds n - 1 bytes, so one character gives none; an empty one
  // must give zero as well, not wrap.
  EXPECT_EQ(decode_final_group(as_bytes("\""), 1, bytes), 0u);
  EXPECT_EQ(decode_final_group(as_bytes(""), 0, bytes), 0u);
}

}  // namespace
}  // namespace b90
