// Every kernel's check and strict decoding against the reference, which takes a byte at a time,
// in buffers at guard pages: every byte value at every place of a block, overflowing groups at
// every place of a run, faults at every place of two lines in every layout, and text cut short
// at every place of a batch.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "every_kernel.hpp"
#include "format/layout.hpp"
#include "layouts.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using CheckKernel = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(CheckKernel);

// The check and strict decoding of `text` by `k`, in `pieces`, against the reference; the way
// of its size or (long_way) the way of long text.
void expect_checks_like_reference(const kernel& k, const std::string& text,
                                  std::span<const std::size_t> pieces, bool long_way = false) {
  path_counts counts;
  counts.never_short = long_way;
  const support::check_outcome expected = support::check_text_by_reference(text);
  ASSERT_EQ(support::check_text(text, k, pieces, &counts), expected);
  const support::strict_outcome strict = support::decode_strictly(text, k, pieces, &counts);
  ASSERT_EQ(strict.check, expected);
  const std::size_t end = expected.verdict.fault == B90_CANONICAL
                              ? text.size()
                              : static_cast<std::size_t>(expected.verdict.offset);
  ASSERT_EQ(strict.bytes, support::groups_before(text, end));
}

const std::size_t WHOLE[] = {0};

TEST_P(CheckKernel, TellsEveryByteValueAtEveryPlaceOfABlockAsTheReferenceDoes) {
  if (&kernel() == &scalar_kernel()) {
    GTEST_SKIP() << "the reference itself";
  }
  // Digits, the four whitespace bytes and every other byte, 0x80 to 0xFF among them, in text all
  // digits and in lines: in the third block and, after it, in the sixth. Each the way of its
  // size, short, and the way of long text.
  const std::string digits = support::reference_encode(support::random_bytes(8 * BLOCK, 2));
  const std::string lines = support::laid_out(digits, support::layouts()[2]);
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < BLOCK; ++at) {
      for (const std::string& base : {digits, lines}) {
        std::string text = base;
        text[2 * BLOCK + at] = static_cast<char>(byte);
        text[5 * BLOCK + (at * 7) % BLOCK] = static_cast<char>(byte);
        SCOPED_TRACE(::testing::Message() << "byte " << byte << " at " << at);
        expect_checks_like_reference(kernel(), text, WHOLE);
        expect_checks_like_reference(kernel(), text, WHOLE, true);
      }
    }
  }
}

TEST_P(CheckKernel, FindsAnOverflowingGroupAtEveryPlace) {
  // Groups at the edge: 2^32 - 1 fits; 2^32, a top digit of 66 and the largest do not.
  const char* const edges[] = {"loUJb", "moUJb", "!!!!d", "zzzzz"};
  const std::string canonical = support::reference_encode(support::random_bytes(4 * 80, 9));
  for (std::size_t at = 0; at < 80; at += 1 + at / 20) {
    for (const char* edge : edges) {
      std::string chars = canonical;
      chars.replace(at * GROUP_CHARS, GROUP_CHARS, edge);
      SCOPED_TRACE(::testing::Message() << edge << " as group " << at);
      expect_checks_like_reference(kernel(), chars, WHOLE);
      expect_checks_like_reference(kernel(), support::laid_out(chars, support::layouts()[1]),
                                   WHOLE);
    }
  }
}

TEST_P(CheckKernel, EveryLayoutWithAFaultAtEveryPlaceOfAStage) {
  // Far enough in for a plan to have been learned, each fault lands once on every byte of a
  // stage's lines (those after which steps of eight groups start a line again; two lines for
  // text in no plan); the text goes whole and in pieces that split lines.
  const std::string digits = support::reference_encode(support::random_bytes(2400, 10));
  const std::string faults[] = {"~", "zzzzz", "\n\n", "\r"};
  const std::size_t pieces[] = {500, 77, 4097};
  for (const support::layout& layout : support::layouts()) {
    const std::string text = support::laid_out(digits, layout, 4);
    const std::size_t line = layout.line_length == 0
                                 ? 80
                                 : layout.line_length + std::string(layout.line_end).size() +
                                       std::string(layout.indentation).size();
    const std::size_t lines =
        layout.line_length == 0 ? 2 : 40 / std::gcd(layout.line_length, std::size_t{40});
    for (std::size_t at = 9 * line; &kernel() != &scalar_kernel() && at < (9 + lines) * line;
         ++at) {
      for (const std::string& fault : faults) {
        SCOPED_TRACE(::testing::Message() << layout.name << ", '" << fault << "' at " << at);
        expect_checks_like_reference(kernel(), std::string(text).insert(at, fault), WHOLE);
      }
    }
    SCOPED_TRACE(layout.name);
    expect_checks_like_reference(kernel(), text, pieces);
  }
}

TEST_P(CheckKernel, ChecksTextCutShortAtEveryPlaceOfABatch) {
  // The final group decides: a lone digit, a last group too large, or one that fits.
  const std::string data = support::random_bytes(3 * 640, 11);
  for (const std::size_t line_length : {std::size_t{0}, std::size_t{76}}) {
    const std::string text = support::encode_text(data, best_kernel(), line_length);
    for (std::size_t end = 600; end < 700; ++end) {
      SCOPED_TRACE(::testing::Message() << "lines of " << line_length << ", cut at " << end);
      for (const bool long_way : {false, true}) {
        expect_checks_like_reference(kernel(), text.substr(0, end), WHOLE, long_way);
        expect_checks_like_reference(kernel(), text.substr(0, end) + "z", WHOLE, long_way);
      }
    }
  }
}

}  // namespace
}  // namespace b90
