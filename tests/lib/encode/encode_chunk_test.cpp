/*
 * Encodes random data as a stream on each kernel and compares the text with a plain reference
 * encoder's. The reference writes no line ends, so its text is cut into lines first, or the line
 * ends are taken out of the kernel's. Splitting the input into reads must change nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "encode/encode.hpp"
#include "every_kernel.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using support::encode_text;
using support::random_bytes;
using support::reference_encode;

std::string in_lines(const std::string& text) {
  return support::in_lines(text, support::ENCODER_LINE_LENGTH);
}

std::string without_line_ends(std::string text) {
  std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
  return text;
}

using EncodeStream = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(EncodeStream);

TEST_P(EncodeStream, WritesCanonicalTextInLinesOfSeventySix) {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 200; ++size) {
    sizes.push_back(size);
  }
  // Around a chunk and a stage, data whose text ends exactly at a line end (304 bytes, five
  // lines), and more than a few megabytes.
  sizes.insert(sizes.end(),
               {304, 7997, 7999, 8000, 8001, 8003, 9999, 10000, 10001, 16000, 304 * 27, 3 << 20});
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string data = random_bytes(size, static_cast<std::uint32_t>(size));
    EXPECT_EQ(encode_text(data, kernel()), in_lines(reference_encode(data)));
  }
}

TEST_P(EncodeStream, OutputDoesNotDependOnHowReadsSplitTheInput) {
  // 20003 bytes are 5000 groups and 3 bytes over, and no read size below is a multiple of four, so
  // groups are split between reads.
  const std::string data = random_bytes(20003, 9);
  const std::string expected = encode_text(data, kernel());
  for (const std::size_t read_size : {1u, 3u, 7u, 4999u}) {
    SCOPED_TRACE(read_size);
    EXPECT_EQ(encode_text(data, kernel(), support::ENCODER_LINE_LENGTH, read_size), expected);
  }
}

TEST_P(EncodeStream, ReencodesDecodedCanonicalTextModuloLineBreaks) {
  const std::string canonical = reference_encode(random_bytes(12345, 10));
  // Thirteen is not a multiple of five, so line ends fall inside groups too; the encoder breaks at
  // 76 instead, so only the digits can be compared.
  const std::string wrapped = support::interleave(canonical, 13, "\r\n");
  const std::string decoded = support::decode_text(wrapped, best_kernel());
  EXPECT_EQ(without_line_ends(encode_text(decoded, kernel())), canonical);
}

}  // namespace
}  // namespace b90
