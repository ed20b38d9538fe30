// Every kernel's decoding against the scalar kernel, which is checked against a plain decoder
// here too, in buffers that end at a guard page or start at one: every alignment and length,
// every skipped byte at every place of a block, and every layout with damage at every place of
// its lines, its plan broken mid-file and its line ends cut between pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "dispatch/kernel.hpp"
#include "every_kernel.hpp"
#include "format/layout.hpp"
#include "group_vectors.hpp"
#include "guarded_buffer.hpp"
#include "layouts.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using support::random_text;
using support::skipped_byte_values;

using DecodeKernel = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(DecodeKernel);

// What a decoder must give for `text`, by the plainest means.
std::string plain_decode(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (is_significant(static_cast<unsigned char>(c))) {
      digits.push_back(c);
    }
  }
  std::string bytes = support::groups_before(digits, digits.size());
  const std::size_t rest = digits.size() % GROUP_CHARS;
  if (rest >= 2) {
    std::string last = digits.substr(digits.size() - rest) + std::string(GROUP_CHARS - rest, '!');
    unsigned char value[GROUP_BYTES];
    store_group_value(decode_group(reinterpret_cast<const unsigned char*>(last.data())), value);
    bytes.append(reinterpret_cast<const char*>(value), rest - 1);
  }
  return bytes;
}

// One decoding job on `text`, `offset` bytes into a buffer that ends at a guard page, behind
// `carry` digits, into room of exactly what it needs (gathered, the room ending at a guard page)
// or in place, the way of its size or (long_way) the way of long text; the bytes and the carry
// left. The buffers serve every call.
std::string decoded_by_job(const kernel& k, const std::string& text, std::size_t offset,
                           const std::string& carry, bool in_place, bool long_way = false) {
  path_counts counts;
  counts.never_short = long_way;
  static support::guarded_buffer input(1 << 16);
  static support::guarded_buffer output(1 << 16);
  std::size_t digits = carry.size();
  for (const char c : text) {
    digits += is_significant(static_cast<unsigned char>(c));
  }
  const std::size_t bytes = digits / GROUP_CHARS * GROUP_BYTES;
  decode_job job{};
  std::memcpy(job.carry, carry.data(), carry.size());
  job.carry_size = carry.size();
  job.size = text.size();
  job.in_place = in_place;
  job.counts = &counts;
  const std::string padded =
      std::string(offset + (in_place ? B90_IN_PLACE_HEADROOM : 0), '\0') + text;
  unsigned char* const start = input.place(padded);
  job.text = start + padded.size() - text.size();
  job.out = in_place ? start + offset : output.place(std::string(bytes, '\0'));
  job.room = in_place ? B90_IN_PLACE_HEADROOM + text.size() : bytes;
  const decode_result result = k.decode(job);
  EXPECT_TRUE(result.fits);
  if (!in_place) {
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(job.text), text.size()), text)
        << "the text changed";
  }
  return std::string(reinterpret_cast<const char*>(job.out), result.written) + "|" +
         std::string(reinterpret_cast<const char*>(job.carry), job.carry_size);
}

// `text` decoded by `k` in every way a caller may, each compared with the scalar kernel's; the
// scalar kernel's is compared with the plain decoder's.
void expect_decodes_like_scalar(const kernel& k, const std::string& text,
                                std::span<const std::size_t> pieces) {
  const std::string expected = support::decode_text(text, scalar_kernel(), pieces);
  ASSERT_EQ(expected, plain_decode(text));
  ASSERT_EQ(support::decode_text(text, k, pieces), expected);
  ASSERT_EQ(support::decode_text_in_place(text, k, pieces), expected);
}

TEST_P(DecodeKernel, DecodesTheGroupTable) {
  // With a group above 2^32 - 1, which keeps its low 32 bits.
  const std::string chars = support::complete_groups().chars + "zzzzz";
  const std::string bytes = support::complete_groups().bytes + "\x9F\x9F\xF5\x5F";
  std::string many_chars;
  std::string many_bytes;
  for (int i = 0; i < 40; ++i) {
    many_chars += chars;
    many_bytes += bytes;
  }
  EXPECT_EQ(support::decode_text(many_chars, kernel()), many_bytes);
  EXPECT_EQ(support::decode_text_in_place(many_chars, kernel(), std::vector<std::size_t>{0}),
            many_bytes);
}

TEST_P(DecodeKernel, EveryLengthAtEveryAlignmentBehindEveryCarryLikeScalar) {
  if (&kernel() == &scalar_kernel()) {
    GTEST_SKIP() << "the reference itself";
  }
  const std::string text = random_text(300, 0.05, 6);
  const std::string carries[] = {"", "!", "z#", "ab~"};  // the last is cut to its digits
  for (std::size_t offset = 0; offset < 32; offset += 3) {
    for (std::size_t length = 0; length <= 300; length += offset % 2 == 0 ? 1 : 7) {
      for (const std::string& carry : carries) {
        const std::string piece = text.substr(0, length);
        const std::string held = carry.substr(0, carry.find('~'));
        SCOPED_TRACE(::testing::Message()
                     << "offset " << offset << ", length " << length << ", carry " << held);
        const std::string expected = decoded_by_job(scalar_kernel(), piece, 0, held, false);
        ASSERT_EQ(decoded_by_job(kernel(), piece, offset, held, false), expected);
        ASSERT_EQ(decoded_by_job(kernel(), piece, offset, held, true), expected);
      }
    }
  }
}

TEST_P(DecodeKernel, EverySkippedByteAtEveryPlaceOfABlock) {
  if (&kernel() == &scalar_kernel()) {
    GTEST_SKIP() << "the reference itself";
  }
  // In text all digits, where groups go straight from the text, and in text in lines; the
  // blocks of the second half start at an odd place. Each the way of its size, short, and the
  // way of long text, straight and by the plan.
  const std::string digits = random_text(12 * BLOCK, 0, 8);
  const std::string lines = support::laid_out(digits, support::layouts()[1]);
  for (const char skipped : skipped_byte_values()) {
    for (std::size_t place = 0; place < BLOCK; ++place) {
      for (const std::string& base : {digits, lines}) {
        std::string text = base;
        text[2 * BLOCK + place] = skipped;
        text[7 * BLOCK + 3 + (place * 7) % BLOCK] = skipped;
        SCOPED_TRACE(::testing::Message()
                     << "byte " << (static_cast<int>(skipped) & 0xFF) << " at " << place);
        const std::string expected = decoded_by_job(scalar_kernel(), text, 0, "", false);
        for (const bool long_way : {false, true}) {
          ASSERT_EQ(decoded_by_job(kernel(), text, 0, "", false, long_way), expected);
          ASSERT_EQ(decoded_by_job(kernel(), text, 0, "", true, long_way), expected);
        }
      }
    }
  }
}

// Lines enough to hold each place of a stage once (a stage's lines: those after which steps of
// eight groups start a line again), two lines for text in no plan.
std::size_t stage_lines(const support::layout& layout) {
  return layout.line_length == 0 ? 2 : 40 / std::gcd(layout.line_length, std::size_t{40});
}

TEST_P(DecodeKernel, EveryLayoutWithDamageAtEveryPlaceOfAStage) {
  // Far enough in for a plan to have been learned, every byte of a stage's lines is changed in
  // turn: a digit into a stray byte, a space or another digit, and a line end or indentation
  // into a digit; or a byte is dropped, or one more put in.
  const std::string digits = support::reference_encode(support::random_bytes(2400, 12));
  const std::size_t whole[] = {0};
  const std::size_t pieces[] = {1000, 37, 4096};
  for (const support::layout& layout : support::layouts()) {
    const std::string text = support::laid_out(digits, layout, 3);
    const std::size_t line = layout.line_length + std::string(layout.line_end).size() +
                             std::string(layout.indentation).size();
    const std::size_t from = 9 * (line == 0 ? 80 : line) + 5;
    const std::size_t to = from + stage_lines(layout) * (line == 0 ? 80 : line);
    for (std::size_t at = from; &kernel() != &scalar_kernel() && at < to; ++at) {
      const struct {
        const char* what;
        std::string damaged;
      } changes[] = {
          {"a stray byte", std::string(text).replace(at, 1, "~")},
          {"a space", std::string(text).replace(at, 1, " ")},
          {"a digit", std::string(text).replace(at, 1, "!")},
          {"a byte less", std::string(text).erase(at, 1)},
          {"a line feed more", std::string(text).insert(at, "\n")},
      };
      for (const auto& change : changes) {
        SCOPED_TRACE(::testing::Message() << layout.name << ", " << change.what << " at " << at);
        const std::string expected = decoded_by_job(scalar_kernel(), change.damaged, 0, "", false);
        ASSERT_EQ(decoded_by_job(kernel(), change.damaged, 0, "", false), expected);
        ASSERT_EQ(decoded_by_job(kernel(), change.damaged, 0, "", true), expected);
      }
    }
    SCOPED_TRACE(layout.name);
    expect_decodes_like_scalar(kernel(), text, whole);
    expect_decodes_like_scalar(kernel(), text, pieces);
  }
}

// Text in the layouts of `parts`, one after the other, each over its share of the digits.
std::string in_layouts(const std::string& digits, const std::vector<support::layout>& parts) {
  std::string text;
  const std::size_t share = digits.size() / parts.size();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    text += support::laid_out(digits.substr(i * share, share), parts[i], i);
  }
  return text;
}

TEST_P(DecodeKernel, DecodesLikeScalarWherePlansBreakMidFile) {
  const std::string digits = support::reference_encode(support::random_bytes(6000, 14));
  const support::layout lf_76{"lf_76", 76, "\n", ""};
  const support::layout crlf_76{"crlf_76", 76, "\r\n", ""};
  const support::layout indented{"indented", 76, "\n", "    "};
  const support::layout lf_64{"lf_64", 64, "\n", ""};
  const support::layout short_lines{"short", 5, "\n", ""};
  const support::layout ragged{"ragged", 0, "\n", "", true};
  const std::vector<support::layout> files[] = {
      {lf_76, crlf_76},        {lf_76, indented, lf_76},
      {lf_76, lf_64},          {lf_76, short_lines, lf_76},
      {ragged, lf_76, ragged}, {crlf_76, lf_76, crlf_76},
  };
  const std::size_t pieces[] = {0, 777, 65536};
  for (const auto& parts : files) {
    const std::string text = in_layouts(digits, parts);
    for (const std::size_t piece : pieces) {
      SCOPED_TRACE(::testing::Message()
                   << parts[0].name << " then " << parts[1].name << ", pieces of " << piece);
      expect_decodes_like_scalar(kernel(), text, std::span(&piece, 1));
    }
  }
  // A line a digit short, or long, halfway.
  std::string text = support::laid_out(digits, lf_76);
  text.erase(text.size() / 2 / 77 * 77 + 10, 1);
  expect_decodes_like_scalar(kernel(), text, std::vector<std::size_t>{0});
  text.insert(text.size() / 3 / 77 * 77 + 10, "!!");
  expect_decodes_like_scalar(kernel(), text, std::vector<std::size_t>{0});
}

TEST_P(DecodeKernel, DecodesLikeScalarWithPiecesEndingInsideALineEnd) {
  const std::string digits = support::reference_encode(support::random_bytes(4000, 15));
  for (const support::layout& layout : support::planned_layouts()) {
    const std::string text = support::laid_out(digits, layout);
    const std::size_t line = layout.line_length + std::string(layout.line_end).size() +
                             std::string(layout.indentation).size();
    // Each piece ends just after a line's last digit, or inside its line end.
    const std::size_t last_digit = std::string(layout.indentation).size() + layout.line_length;
    const std::size_t pieces[] = {3 * line + last_digit, line + 1, 7 * line - 1};
    SCOPED_TRACE(layout.name);
    expect_decodes_like_scalar(kernel(), text, pieces);
  }
}

TEST_P(DecodeKernel, RandomTextLikeScalar) {
  for (const double share : {0.0, 0.01, 0.1, 0.34, 0.5, 0.9, 1.0}) {
    for (std::uint32_t seed = 0; seed < 6; ++seed) {
      SCOPED_TRACE(::testing::Message() << "share " << share << ", seed " << seed);
      const std::string text = random_text(10000 + seed * 999, share, seed);
      const std::size_t pieces[] = {seed * 1000 + 1, 3, 64};
      expect_decodes_like_scalar(kernel(), text, pieces);
    }
  }
}

}  // namespace
}  // namespace b90
