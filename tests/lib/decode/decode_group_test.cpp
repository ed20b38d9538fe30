#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decode/base90_decode.hpp"

namespace b90 {
namespace {

TEST(DecodeGroup, ValuesOfGroups) {
  const struct {
    unsigned char chars[GROUP_CHARS];
    std::uint32_t value;
  } cases[] = {
      {{33, 33, 33, 33, 33}, 0},
      {{34, 33, 33, 33, 33}, 1},
      {{33, 34, 33, 33, 33}, 90},
      {{108, 111, 85, 74, 98}, 4294967295u},
      {{122, 122, 122, 122, 122}, 1609932703u},  // 5904899999 wraps
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_group(c.chars), c.value);
  }
}

TEST(DecodeGroup, FinalPartialGroups) {
  const struct {
    std::vector<unsigned char> chars;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {{}, {}},
      {{34}, {}},
      {{34, 35}, {0xB5}},                      // 181
      {{34, 35, 36}, {0xA1, 0x5F}},            // 24481
      {{34, 35, 36, 37}, {0x41, 0xDE, 0x2C}},  // 2940481
  };
  for (const auto& c : cases) {
    unsigned char output[GROUP_BYTES] = {};
    const std::size_t size = decode_final_group(c.chars.data(), c.chars.size(), output);
    EXPECT_EQ(std::vector<unsigned char>(output, output + size), c.bytes);
  }
}

}  // namespace
}  // namespace b90
