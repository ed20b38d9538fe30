// Every check kernel against the scalar reference, in buffers that end at a guard page: its
// steps at every length and alignment, and the whole check with a fault at every place in and
// around a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check/checker.hpp"
#include "check/kernels/kernels.hpp"
#include "codec_calls.hpp"
#include "every_kernel.hpp"
#include "guarded_buffer.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using CheckKernel = support::EveryCheckKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(CheckKernel, all_check_kernels);

// Digits, whitespace and now and then a stray byte, as damaged text holds them.
std::string mixed_text(std::size_t size, std::uint32_t seed, bool stray) {
  std::string text = support::random_text(size, 0, seed);
  const std::string whitespace = " \t\r\n";
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint32_t draw = (seed + 7919 * static_cast<std::uint32_t>(i)) % 97;
    if (draw < 6) {
      text[i] = whitespace[draw % 4];
    } else if (stray && draw == 6) {
      text[i] = static_cast<char>(0x80 + draw);
    }
  }
  return text;
}

// The kernel's summary, digits and digit count of `text` against the scalar kernel's, the text
// `offset` bytes into a buffer that ends at a guard page.
void expect_scan_like_scalar(const check_kernel& kernel, const std::string& text,
                             std::size_t offset = 0) {
  support::guarded_buffer in(std::string(offset, '\0') + text);
  const unsigned char* bytes = in.data() + offset;
  support::guarded_buffer digits(text.size());
  std::string expected_digits(text.size(), '\0');
  const text_summary expected = scalar_check_kernel().scan(
      bytes, text.size(), reinterpret_cast<unsigned char*>(expected_digits.data()));
  const text_summary got = kernel.scan(bytes, text.size(), digits.data());
  ASSERT_EQ(got.clean, expected.clean);
  ASSERT_EQ(got.digits, expected.digits);
  ASSERT_EQ(digits.view().substr(0, got.digits), expected_digits.substr(0, got.digits));
  ASSERT_EQ(got.line_feeds, expected.line_feeds);
  ASSERT_EQ(got.line_start, expected.line_start);
  ASSERT_EQ(kernel.count_digits(bytes, text.size()),
            scalar_check_kernel().count_digits(bytes, text.size()));
}

TEST_P(CheckKernel, ScansLikeScalarAtEveryLengthAndAlignment) {
  for (std::size_t size = 0; size <= 130; ++size) {
    for (std::size_t offset = 0; offset < 4; ++offset) {
      for (const bool stray : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "size " << size << ", offset " << offset);
        expect_scan_like_scalar(
            kernel(), mixed_text(size, static_cast<std::uint32_t>(size * 4 + offset), stray),
            offset);
      }
    }
  }
}

TEST_P(CheckKernel, TellsEveryByteValueInEveryLaneAsScalarDoes) {
  // Digits, the four whitespace bytes and every other byte, 0x80 to 0xFF among them.
  for (int byte = 0; byte < 256; ++byte) {
    for (std::size_t at = 0; at < 64; ++at) {
      std::string text(64, '!');
      text[at] = static_cast<char>(byte);
      SCOPED_TRACE(::testing::Message() << "byte " << byte << " at " << at);
      expect_scan_like_scalar(kernel(), text);
    }
  }
}

TEST_P(CheckKernel, ScansTheEncodersLinesAndLinesThatBreakTheirLayoutLikeScalar) {
  // Lines of 76 go by a path of their own; every way a line can leave the layout must fall back
  // exactly where it does.
  const std::string lines = support::encode_text(support::random_bytes(2000, 12));
  const struct {
    const char* what;
    std::string replacement;  // for the byte at a place
  } changes[] = {
      {"as written", ""},
      {"a line feed dropped", "-"},
      {"a carriage return before", "\r\n"},
      {"a digit more", "!\n"},
      {"a space", " "},
      {"a stray byte", "~"},
  };
  for (const auto& change : changes) {
    for (std::size_t start = 0; start < 80; start += 3) {
      for (const std::size_t size : {76u, 77u, 78u, 154u, 233u, 700u}) {
        std::string text = lines.substr(start, size);
        // The change lands on the second line feed of the piece, or a digit before it.
        const std::size_t feed = text.find('\n', text.find('\n') + 1);
        if (!change.replacement.empty() && feed != std::string::npos) {
          const std::size_t at =
              change.replacement == " " || change.replacement == "~" ? feed - 5 : feed;
          text.replace(at, 1, change.replacement);
        }
        SCOPED_TRACE(::testing::Message() << change.what << ", from " << start << ", " << size);
        expect_scan_like_scalar(kernel(), text);
      }
    }
  }
}

TEST_P(CheckKernel, FindsAnOverflowingGroupAtEveryPlace) {
  // Groups at the edge: 2^32 - 1 fits; 2^32, a top digit of 66 and the largest do not.
  const struct {
    const char* group;
    bool overflows;
  } edges[] = {{"loUJb", false}, {"moUJb", true}, {"!!!!d", true}, {"zzzzz", true}};
  const std::string canonical = support::reference_encode(support::random_bytes(4 * 40, 9));
  for (std::size_t groups = 1; groups <= 40; ++groups) {
    for (std::size_t at = 0; at < groups; ++at) {
      for (const auto& edge : edges) {
        std::string chars = canonical.substr(0, groups * GROUP_CHARS);
        chars.replace(at * GROUP_CHARS, GROUP_CHARS, edge.group);
        support::guarded_buffer in(chars);
        const auto where = ::testing::Message()
                           << edge.group << " as group " << at << " of " << groups;
        ASSERT_EQ(kernel().any_overflow(in.data(), groups), edge.overflows) << where;
        // Decoding while checking writes what the decoder writes, and finds the same.
        support::guarded_buffer decoded(groups * GROUP_BYTES);
        std::string expected(groups * GROUP_BYTES, '\0');
        scalar_decode_kernel().decode_groups(in.data(), groups,
                                             reinterpret_cast<unsigned char*>(expected.data()));
        ASSERT_EQ(kernel().decode_and_find_overflow(in.data(), groups, decoded.data()),
                  edge.overflows)
            << where;
        ASSERT_EQ(decoded.view(), expected) << where;
      }
    }
  }
}

// The verdict and the place the checker stands at, with `kernel` or with the reference.
struct outcome {
  b90_check_result verdict;
  std::uint64_t offset;
  std::uint64_t line;

  bool operator==(const outcome& other) const {
    return verdict.fault == other.verdict.fault && verdict.offset == other.verdict.offset &&
           verdict.line == other.verdict.line && verdict.column == other.verdict.column &&
           offset == other.offset && line == other.line;
  }
};

outcome checked(const check_kernel* kernel, const std::string& text, std::size_t piece) {
  b90_checker checker;
  b90_checker_init(&checker);
  for (std::size_t i = 0; i < text.size(); i += piece) {
    const std::size_t size = std::min(piece, text.size() - i);
    support::guarded_buffer in(text.substr(i, size));
    if (kernel == nullptr) {
      check_bytes(checker, in.data(), size);
    } else {
      check_update(*kernel, checker, in.data(), size);
    }
  }
  outcome result{check_verdict(checker), 0, 0};
  b90_checker_position(&checker, &result.offset, &result.line);
  return result;
}

std::ostream& operator<<(std::ostream& out, const outcome& o) {
  return out << "fault " << o.verdict.fault << " at " << o.verdict.offset << " (" << o.verdict.line
             << ":" << o.verdict.column << "), next " << o.offset << " on line " << o.line;
}

TEST_P(CheckKernel, ChecksLikeTheReferenceWithAFaultAtEveryPlaceAroundABlock) {
  // Three blocks of the encoder's text; every fault lands once on each place from just before
  // the first block's end to just after it, and the text is given whole and in pieces that
  // split blocks.
  const std::string text =
      support::encode_text(support::random_bytes(3 * CHECK_BLOCK_SIZE * 4 / 5, 10));
  const std::string faults[] = {"~", "zzzzz", "zz~", "\n\n\n", "!"};
  for (std::size_t at = CHECK_BLOCK_SIZE - 90; at < CHECK_BLOCK_SIZE + 10; ++at) {
    for (const std::string& fault : faults) {
      std::string damaged = text;
      damaged.insert(at, fault);
      for (const std::size_t piece : {damaged.size(), std::size_t{1000}, std::size_t{4097}}) {
        const outcome expected = checked(nullptr, damaged, damaged.size());
        ASSERT_EQ(checked(&kernel(), damaged, piece), expected)
            << "'" << fault << "' at " << at << ", pieces of " << piece;
      }
    }
  }
  // And the undamaged text, cut short at every place of a block: the final group decides.
  for (std::size_t end = CHECK_BLOCK_SIZE - 40; end < CHECK_BLOCK_SIZE + 40; ++end) {
    const std::string cut = text.substr(0, end);
    ASSERT_EQ(checked(&kernel(), cut, cut.size()), checked(nullptr, cut, cut.size())) << end;
  }
}

// The groups that end before `end`, as a decoder writes them before its finish.
std::string groups_before(const std::string& text, std::size_t end) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::string data(B90_DECODER_UPDATE_MAX(end), '\0');
  std::size_t written = 0;
  b90_decoder_update(&decoder, text.data(), end, data.data(), data.size(), &written);
  return data.substr(0, written);
}

TEST_P(CheckKernel, FindsLineStagesCanonicalOnlyWhenTheyAreExactlyTheEncodersLines) {
  if (kernel().canonical_line_stages == nullptr) {
    GTEST_SKIP() << "no line stages in this kernel";
  }
  constexpr std::size_t STAGES = 4;
  const std::string lines =
      support::encode_text(support::random_bytes(STAGES * STAGE_GROUPS * GROUP_BYTES, 23),
                           best_encode_kernel(), B90_LINE_LENGTH);
  ASSERT_EQ(lines.size(), STAGES * STAGE_LINE_BYTES);
  // Every byte of the second stage changed in turn, into a stray byte, a space, and the
  // largest and smallest digits, which may make a group overflow.
  for (std::size_t at = STAGE_LINE_BYTES; at < 2 * STAGE_LINE_BYTES; ++at) {
    for (const char change : {'~', ' ', 'z', '!'}) {
      std::string text = lines;
      text[at] = change;
      const std::string stage = text.substr(STAGE_LINE_BYTES, STAGE_LINE_BYTES);
      bool canonical = true;
      std::string digits;
      for (std::size_t i = 0; i < STAGE_LINE_BYTES; ++i) {
        const bool feed = i % (B90_LINE_LENGTH + 1) == B90_LINE_LENGTH;
        canonical = canonical && (feed ? stage[i] == '\n'
                                       : is_significant(static_cast<unsigned char>(stage[i])));
        if (!feed) {
          digits += stage[i];
        }
      }
      canonical =
          canonical && !check_kernels::any_overflow_scalar(
                           reinterpret_cast<const unsigned char*>(digits.data()), STAGE_GROUPS);
      const std::size_t expected = canonical ? STAGES : 1;
      const auto where = ::testing::Message() << "'" << change << "' at " << at;
      support::guarded_buffer in(text);
      ASSERT_EQ(kernel().canonical_line_stages(in.data(), STAGES), expected) << where;
      // Decoding as it checks: the bytes of the canonical stages are the decoder's.
      support::guarded_buffer out(STAGES * STAGE_GROUPS * GROUP_BYTES);
      ASSERT_EQ(kernel().decode_canonical_line_stages(in.data(), STAGES, out.data()), expected)
          << where;
      const std::size_t sound = expected * STAGE_GROUPS * GROUP_BYTES;
      ASSERT_EQ(out.view().substr(0, sound), groups_before(text, expected * STAGE_LINE_BYTES))
          << where;
    }
  }
}

TEST_P(CheckKernel, DecodesInPlaceOnlyTheGroupsBeforeTheFault) {
  // Faults around the end of the first block, and of a block far enough into a piece that its
  // output cannot reach its text, where a block's groups are decoded as they are checked.
  const std::string text =
      support::encode_text(support::random_bytes(7 * CHECK_BLOCK_SIZE * 4 / 5, 11));
  std::vector<std::size_t> places;
  for (const std::size_t block_end : {CHECK_BLOCK_SIZE, 6 * CHECK_BLOCK_SIZE}) {
    for (std::size_t at = block_end - 40; at < block_end + 10; ++at) {
      places.push_back(at);
    }
  }
  const std::string faults[] = {"", "~", "zzzzz", "zz~", "\x80\n"};
  for (const std::size_t at : places) {
    for (const std::string& fault : faults) {
      std::string damaged = text;
      damaged.insert(at, fault);
      const outcome expected = checked(nullptr, damaged, damaged.size());
      const std::size_t end =
          expected.verdict.fault == B90_CANONICAL ? damaged.size() : expected.verdict.offset;
      for (const std::size_t piece : {damaged.size(), std::size_t{999}, std::size_t{4099}}) {
        b90_checker checker;
        b90_decoder decoder;
        b90_checker_init(&checker);
        b90_decoder_init(&decoder);
        std::string decoded;
        for (std::size_t i = 0; i < damaged.size(); i += piece) {
          const std::size_t size = std::min(piece, damaged.size() - i);
          // By turns against the guard page after the piece and the one before the headroom.
          support::guarded_buffer buffer(
              std::string(B90_IN_PLACE_HEADROOM, '\0') + damaged.substr(i, size),
              i / piece % 2 == 0 ? support::flush_with::end : support::flush_with::start);
          const std::size_t written = check_and_decode_in_place(
              kernel(), checker, decoder, buffer.data(), B90_IN_PLACE_HEADROOM, size);
          decoded += buffer.view().substr(0, written);
        }
        outcome got{check_verdict(checker), 0, 0};
        b90_checker_position(&checker, &got.offset, &got.line);
        const auto where = ::testing::Message()
                           << "'" << fault << "' at " << at << ", pieces of " << piece;
        ASSERT_EQ(got, expected) << where;
        ASSERT_EQ(decoded, groups_before(damaged, end)) << where;
        if (checker.result.fault != B90_CANONICAL) {
          ASSERT_EQ(decoder.carry_size, 0) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace b90
