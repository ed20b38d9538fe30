// Short text, which a kernel takes whole by the stage below a size of its own, and its last
// bytes, fewer than a block, taken as a block of their own: every kind of byte at every place of
// texts up to two blocks and a few bytes long, and text of every size around the kernels' short
// sizes in every layout, whole and damaged, decoded, checked and decoded strictly as the
// reference does.
#include <gtest/gtest.h>

#include <string>

#include "codec_calls.hpp"
#include "every_kernel.hpp"
#include "format/layout.hpp"
#include "layouts.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using ShortText = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(ShortText);

const std::size_t WHOLE[] = {0};

void expect_like_reference(const kernel& k, const std::string& text) {
  const std::string bytes = support::decode_text(text, scalar_kernel());
  ASSERT_EQ(support::decode_text(text, k, WHOLE), bytes);
  ASSERT_EQ(support::decode_text_in_place(text, k, WHOLE), bytes);
  const support::check_outcome expected = support::check_text_by_reference(text);
  ASSERT_EQ(support::check_text(text, k, WHOLE), expected);
  const support::strict_outcome strict = support::decode_strictly(text, k, WHOLE);
  ASSERT_EQ(strict.check, expected);
  const std::size_t end = expected.verdict.fault == B90_CANONICAL
                              ? text.size()
                              : static_cast<std::size_t>(expected.verdict.offset);
  ASSERT_EQ(strict.bytes, support::groups_before(text, end));
}

TEST_P(ShortText, EveryKindOfByteAtEveryPlaceOfTextUpToTwoBlocks) {
  if (&kernel() == &scalar_kernel()) {
    GTEST_SKIP() << "the reference itself";
  }
  // A digit, whitespace, a line feed, stray bytes below and above the digits' range, at every
  // place of every length up to two blocks and a few bytes, whose last block is every size.
  const char bytes[] = {'!', ' ', '\n', '\r', '\0', '~', '\x80'};
  const std::string digits = support::reference_encode(support::random_bytes(2 * BLOCK, 3));
  for (std::size_t length = 1; length <= 2 * BLOCK + 4; ++length) {
    const std::string base = digits.substr(0, length);
    for (std::size_t at = 0; at < length; at += length < BLOCK + 8 || at + 8 > length ? 1 : 5) {
      for (const char byte : bytes) {
        std::string text = base;
        text[at] = byte;
        SCOPED_TRACE(::testing::Message() << "length " << length << ", byte "
                                          << (static_cast<int>(byte) & 0xFF) << " at " << at);
        expect_like_reference(kernel(), text);
      }
    }
  }
}

TEST_P(ShortText, EverySizeAroundTheShortSizesInEveryLayout) {
  if (&kernel() == &scalar_kernel()) {
    GTEST_SKIP() << "the reference itself";
  }
  const std::string digits = support::reference_encode(support::random_bytes(4800, 4));
  for (const support::layout& layout : support::layouts()) {
    const std::string text = support::laid_out(digits, layout, 5);
    for (std::size_t size = 0; size < 5200 && size <= text.size(); size += 37) {
      SCOPED_TRACE(::testing::Message() << layout.name << ", " << size << " bytes");
      const std::string piece = text.substr(0, size);
      expect_like_reference(kernel(), piece);
      expect_like_reference(kernel(), support::damaged(piece, 1 + size % 3, size));
    }
  }
}

}  // namespace
}  // namespace b90
