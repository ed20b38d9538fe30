#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "decode/decode.hpp"
#include "every_kernel.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using support::decode_in_reads;
using support::decode_text;
using support::interleave;
using support::random_bytes;
using support::reference_encode;
using support::skipped_byte_values;

using DecodeStream = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(DecodeStream, all_decode_kernels);

TEST_P(DecodeStream, EmptyAndAllSkippedInputDecodeToNothing) {
  EXPECT_EQ(decode_text("", kernel()), "");
  EXPECT_EQ(decode_text(skipped_byte_values(), kernel()), "");
  EXPECT_EQ(decode_text(std::string(3 * CHUNK_TEXT_SIZE, '\n'), kernel()), "");
}

TEST_P(DecodeStream, OutputLengthAtChunkSizes) {
  // n significant characters decode to 4 * (n / 5) bytes, plus n % 5 - 1 for a final group.
  const struct {
    std::size_t chars;
    std::size_t bytes;
  } cases[] = {{9, 7}, {9999, 7999}, {10000, 8000}, {10001, 8000}, {10002, 8001}, {20000, 16000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chars);
    const std::string text(c.chars, 'z');
    EXPECT_EQ(decode_text(text, kernel()).size(), c.bytes);
    EXPECT_EQ(decode_in_reads(text, kernel(), CHUNK_TEXT_SIZE).size(), c.bytes);
  }
}

TEST_P(DecodeStream, EverySkippedByteIsIgnoredInsideAGroupAndAtAChunkBoundary) {
  const std::string data = random_bytes(8004, 2);
  const std::string text = reference_encode(data);  // 10005 characters
  for (const char skipped : skipped_byte_values()) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(skipped)));
    // Inside the first group, and as the last byte of the first chunk so that the group that
    // straddles the boundary loses a character to it.
    std::string inside = text;
    inside.insert(2, 1, skipped);
    std::string at_boundary = text;
    at_boundary.insert(CHUNK_TEXT_SIZE - 1, 1, skipped);
    const std::string runs = interleave(text, 1, std::string(3, skipped));
    EXPECT_EQ(decode_text(inside, kernel()), data);
    EXPECT_EQ(decode_text(at_boundary, kernel()), data);
    EXPECT_EQ(decode_in_reads(runs, kernel(), 4999), data);
  }
}

TEST_P(DecodeStream, DecodesTheEncodersLinesAsAnyTextWhereverTheirLayoutBreaks) {
  // Long pieces of text in lines of 76 may be decoded a stage of lines at a time, from a line
  // that starts with a group; wherever the text starts, whatever is carried into it and
  // wherever its layout breaks, the bytes are those of the scalar kernel, in place or gathered.
  const std::string lines = support::encode_text(random_bytes(40000, 19));
  const struct {
    const char* what;
    std::string replacement;  // for one byte
  } changes[] = {
      {"as written", ""},     {"a stray byte", "~"},         {"a digit dropped", ""},
      {"a digit more", "!!"}, {"a carriage return", "\r\n"}, {"a line feed dropped", "-"}};
  const std::size_t pieces[][2] = {{0, 0}, {5000, 20000}, {65536, 3}};
  for (const auto& change : changes) {
    for (const std::size_t start : {0u, 1u, 40u, 77u, 303u}) {
      for (const std::size_t at : {100u, 3700u, 3800u, 4500u, 9000u, 30000u, 48000u}) {
        std::string text = lines.substr(start);
        if (std::string(change.what) != "as written") {
          // A line feed for the changes to line feeds, a digit for the others.
          const std::size_t feed = text.find('\n', at);
          const bool of_feed = change.replacement == "\r\n" || change.replacement == "-";
          text.replace(of_feed ? feed : feed - 9, 1, change.replacement);
        }
        const std::string expected = decode_text(text, scalar_decode_kernel());
        for (const auto& piece : pieces) {
          SCOPED_TRACE(::testing::Message() << change.what << " near " << at << ", from " << start
                                            << ", pieces of " << piece[0]);
          ASSERT_EQ(support::decode_text_in_place(text, kernel(), piece), expected);
          ASSERT_EQ(support::decode_text(text, kernel(), piece), expected);
        }
      }
    }
  }
}

TEST_P(DecodeStream, RoundTripsRandomData) {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 64; ++size) {
    sizes.push_back(size);
  }
  sizes.insert(sizes.end(), {7999, 8000, 8001, 1 << 20});
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string data = random_bytes(size, static_cast<std::uint32_t>(size));
    EXPECT_EQ(decode_text(reference_encode(data), kernel()), data);
  }
}

}  // namespace
}  // namespace b90
