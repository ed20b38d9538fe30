/*
 * Checks a group's value and its decoded bytes against one table, through the same chunk and
 * final-group calls that the stream decoder makes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/base90_decode.hpp"

namespace b90 {
namespace {

struct group_case {
  std::vector<unsigned char> chars;  // five for a complete group, fewer for a final one
  std::uint32_t value;               // of the group, completed with the digit 0
  std::vector<unsigned char> bytes;
};

// Digits count up from character 33, least significant first: {34, 35, 36} is 1 + 2 * 90 + 3 *
// 8100 = 24481, or 0x5FA1. Three characters stand for two bytes, low byte first: A1 5F.
const group_case GROUP_CASES[] = {
    {{33, 33, 33, 33, 33}, 0, {0x00, 0x00, 0x00, 0x00}},
    {{34, 33, 33, 33, 33}, 1, {0x01, 0x00, 0x00, 0x00}},
    {{33, 34, 33, 33, 33}, 90, {0x5A, 0x00, 0x00, 0x00}},
    {{108, 111, 85, 74, 98}, 4294967295u, {0xFF, 0xFF, 0xFF, 0xFF}},
    {{122, 122, 122, 122, 122}, 1609932703u, {0x9F, 0x9F, 0xF5, 0x5F}},  // 5904899999 wraps
    {{34}, 1, {}},
    {{34, 35}, 181, {0xB5}},
    {{34, 35, 36}, 24481, {0xA1, 0x5F}},
    {{34, 35, 36, 37}, 2940481, {0x41, 0xDE, 0x2C}},
};

TEST(DecodeGroup, ValuesAndBytesOfCompleteAndFinalGroups) {
  for (const group_case& c : GROUP_CASES) {
    SCOPED_TRACE(testing::PrintToString(c.chars));
    std::vector<unsigned char> padded = c.chars;
    padded.resize(GROUP_CHARS, ZERO_DIGIT_CHAR);
    EXPECT_EQ(decode_group(padded.data()), c.value);

    const std::string text(c.chars.begin(), c.chars.end());
    const std::string expected(c.bytes.begin(), c.bytes.end());
    unsigned char chunk[INPUT_CHUNK_SIZE];
    unsigned char output[OUTPUT_CHUNK_SIZE];
    std::copy(text.begin(), text.end(), chunk);
    std::size_t carry = 0;
    // The chunk's bytes must be copied out of `output` before decode_final_group writes to the
    // same buffer.
    std::string decoded(reinterpret_cast<char*>(output),
                        decode_chunk(chunk, carry, text.size(), output));
    decoded.append(reinterpret_cast<char*>(output), decode_final_group(chunk, carry, output));
    EXPECT_EQ(decoded, expected);
  }
}

}  // namespace
}  // namespace b90
