// Every kernel against the scalar reference, in buffers that end at a guard page, so that any
// access past them faults in every build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "decode/decode.hpp"
#include "every_kernel.hpp"
#include "group_vectors.hpp"
#include "guarded_buffer.hpp"
#include "random_text.hpp"

namespace b90 {
namespace {

using support::random_text;
using support::skipped_byte_values;

using Kernel = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(Kernel, all_decode_kernels);

// The significant characters of bytes[begin, end), as `kernel` compacts them in place; the
// same must come of gathering them from the text into a buffer of their own.
std::string compacted(const decode_kernel& kernel, const std::string& text, std::size_t begin) {
  support::guarded_buffer bytes(text);
  const std::size_t size = text.size() - begin;
  const std::size_t end = begin + kernel.compact(bytes.data() + begin, size, bytes.data() + begin);
  EXPECT_EQ(bytes.view().substr(0, begin), text.substr(0, begin)) << "bytes before begin changed";
  support::guarded_buffer source(text.substr(begin));
  support::guarded_buffer gathered(size);
  const std::size_t count = kernel.compact(source.data(), size, gathered.data());
  EXPECT_EQ(gathered.view().substr(0, count), bytes.view().substr(begin, end - begin))
      << "gathered apart from compacted in place";
  EXPECT_EQ(source.view(), text.substr(begin)) << "the source of a gather changed";
  return std::string(bytes.view().substr(0, end));
}

// The bytes of the complete groups of `chars`, decoded from `offset` bytes into a buffer, so
// that the kernel meets every alignment.
std::string decoded_groups(const decode_kernel& kernel, const std::string& chars,
                           std::size_t offset = 0) {
  const std::size_t groups = chars.size() / GROUP_CHARS;
  support::guarded_buffer in(std::string(offset, '\0') + chars.substr(0, groups * GROUP_CHARS));
  support::guarded_buffer out(groups * GROUP_BYTES);
  kernel.decode_groups(in.data() + offset, groups, out.data());
  return std::string(out.view());
}

TEST_P(Kernel, DecodesTheGroupTable) {
  // With a group above 2^32 - 1, which keeps its low 32 bits.
  const std::string chars = support::complete_groups().chars + "zzzzz";
  const std::string bytes = support::complete_groups().bytes + "\x9F\x9F\xF5\x5F";
  // Repeated so that the vector steps, not only the scalar tail, see every row.
  std::string many_chars;
  std::string many_bytes;
  for (int i = 0; i < 7; ++i) {
    many_chars += chars;
    many_bytes += bytes;
  }
  EXPECT_EQ(decoded_groups(kernel(), many_chars), many_bytes);
}

TEST_P(Kernel, DecodesGroupsAboveThirtyTwoBitsLikeScalar) {
  // High digits only: almost every value exceeds 2^32 - 1 and wraps.
  std::string chars = random_text(5 * 997, 0, 5);
  for (std::size_t i = 4; i < chars.size(); i += 5) {
    chars[i] = static_cast<char>('z' - i % 30);
  }
  EXPECT_EQ(decoded_groups(kernel(), chars), decoded_groups(scalar_decode_kernel(), chars));
}

TEST_P(Kernel, EveryLengthAtEveryAlignmentMatchesScalar) {
  const std::string text = random_text(200 + 32, 0.2, 6);
  const std::string chars = random_text(200 + 32, 0, 7);
  for (std::size_t begin = 0; begin < 32; ++begin) {
    for (std::size_t length = 0; length <= 200; ++length) {
      SCOPED_TRACE(::testing::Message() << "begin " << begin << ", length " << length);
      const std::string piece = text.substr(0, begin + length);
      ASSERT_EQ(compacted(kernel(), piece, begin), compacted(scalar_decode_kernel(), piece, begin));
      const std::string groups = chars.substr(begin, length);
      ASSERT_EQ(decoded_groups(kernel(), groups, begin),
                decoded_groups(scalar_decode_kernel(), groups));
    }
  }
}

TEST_P(Kernel, DecodesInPlaceWithTheOutputUpToFourBytesBehind) {
  const std::string chars = random_text(5 * 101, 0, 9);
  const std::string expected = decoded_groups(scalar_decode_kernel(), chars);
  for (std::size_t lead = 0; lead <= 4; ++lead) {
    for (const std::size_t groups : {1u, 3u, 8u, 9u, 17u, 101u}) {
      SCOPED_TRACE(::testing::Message() << groups << " groups " << lead << " bytes ahead");
      std::vector<unsigned char> buffer(lead);
      buffer.insert(buffer.end(), chars.begin(), chars.begin() + static_cast<long>(groups * 5));
      kernel().decode_groups(buffer.data() + lead, groups, buffer.data());
      ASSERT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(groups * 4)),
                expected.substr(0, groups * 4));
    }
  }
}

TEST_P(Kernel, EverySkippedByteAtEveryPositionOfABlock) {
  const std::string digits = random_text(96, 0, 8);
  for (const char skipped : skipped_byte_values()) {
    for (std::size_t position = 0; position < 32; ++position) {
      // In the first block, and in the third behind a fully significant second block.
      std::string text = digits;
      text[position] = skipped;
      text[64 + (position * 7) % 32] = skipped;
      const std::string expected = compacted(scalar_decode_kernel(), text, 0);
      ASSERT_EQ(expected.size(), 94u);
      ASSERT_EQ(compacted(kernel(), text, 0), expected)
          << "byte " << static_cast<int>(static_cast<unsigned char>(skipped)) << " at " << position;
    }
  }
}

TEST_P(Kernel, CompactsTheEncodersLinesAndLinesThatBreakTheirLayoutLikeScalar) {
  // Lines of 76 go by a path of their own; every way a line can leave the layout must fall back
  // exactly where it does, whether the line starts a piece or not.
  const std::string lines = support::encode_text(support::random_bytes(3000, 13));
  const struct {
    const char* what;
    std::string replacement;  // for the second line feed of a piece, or a digit before it
  } changes[] = {
      {"as written", ""},      {"a line feed dropped", "-"}, {"a carriage return", "\r\n"},
      {"a digit more", "!\n"}, {"a digit fewer", ""},        {"a blank line", "\n\n"},
      {"a space", " "},        {"a stray byte", "~"},
  };
  for (const auto& change : changes) {
    for (std::size_t start = 0; start < 80; start += 3) {
      for (const std::size_t size : {76u, 77u, 78u, 154u, 233u, 700u, 2000u}) {
        std::string text = lines.substr(start, size);
        const std::size_t feed = text.find('\n', text.find('\n') + 1);
        if (std::string(change.what) != "as written" && feed != std::string::npos) {
          const bool in_line =
              change.replacement == " " || change.replacement == "~" || change.replacement.empty();
          text.replace(in_line ? feed - 5 : feed, 1, change.replacement);
        }
        SCOPED_TRACE(::testing::Message() << change.what << ", from " << start << ", " << size);
        for (const std::size_t begin : {std::size_t{0}, std::size_t{3}}) {
          ASSERT_EQ(compacted(kernel(), text, begin),
                    compacted(scalar_decode_kernel(), text, begin));
        }
      }
    }
  }
}

TEST_P(Kernel, DecodesLineStagesOnlyWhileTheyAreLaidOutAsTheEncoderWritesThem) {
  if (kernel().decode_line_stages == nullptr) {
    GTEST_SKIP() << "no line stages in this kernel";
  }
  constexpr std::size_t STAGES = 4;
  constexpr std::size_t ROOM = STAGE_GROUPS * GROUP_BYTES;
  const std::string lines =
      support::encode_text(support::random_bytes(STAGES * STAGE_GROUPS * GROUP_BYTES, 17));
  ASSERT_EQ(lines.size(), STAGES * STAGE_LINE_BYTES);
  // Every byte of the second stage changed in turn: a digit that becomes a stray byte or a
  // line feed that becomes a digit stops the stages there; a digit that becomes another, or a
  // line feed that becomes a space or a stray byte, does not.
  const char changes[] = {'~', '!', ' '};
  for (std::size_t at = STAGE_LINE_BYTES; at < 2 * STAGE_LINE_BYTES; ++at) {
    for (const char change : changes) {
      std::string text = lines;
      text[at] = change;
      const bool sound = is_significant(static_cast<unsigned char>(lines[at])) ==
                         is_significant(static_cast<unsigned char>(change));
      const std::size_t expected = sound ? STAGES : 1;
      const std::string digits = compacted(scalar_decode_kernel(), text, 0);
      const std::string bytes = decoded_groups(scalar_decode_kernel(), digits);
      SCOPED_TRACE(::testing::Message() << "'" << change << "' at " << at);
      // Into a buffer apart, and in place, the output the least room before the text.
      support::guarded_buffer in(text);
      support::guarded_buffer out(STAGES * ROOM);
      ASSERT_EQ(kernel().decode_line_stages(in.data(), STAGES, out.data()), expected);
      ASSERT_EQ(out.view().substr(0, expected * ROOM), bytes.substr(0, expected * ROOM));
      support::guarded_buffer shared(std::string(ROOM, '\0') + text);
      ASSERT_EQ(kernel().decode_line_stages(shared.data() + ROOM, STAGES, shared.data()), expected);
      ASSERT_EQ(shared.view().substr(0, expected * ROOM), bytes.substr(0, expected * ROOM));
    }
  }
}

TEST_P(Kernel, RandomTextMatchesScalar) {
  for (const double share : {0.0, 0.01, 0.1, 0.34, 0.5, 0.9, 1.0}) {
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
      SCOPED_TRACE(::testing::Message() << "share " << share << ", seed " << seed);
      // Start behind a carry of up to four characters, as a later chunk does.
      std::size_t carry = seed % 5;
      const std::string text =
          random_text(carry, 0, seed) + random_text(CHUNK_TEXT_SIZE - seed - carry, share, seed);
      std::vector<unsigned char> chunk(text.begin(), text.end());
      std::vector<unsigned char> reference = chunk;
      std::vector<unsigned char> output(CHUNK_DATA_SIZE);
      std::vector<unsigned char> reference_output(CHUNK_DATA_SIZE);
      std::size_t reference_carry = carry;
      const std::size_t size =
          decode_chunk(kernel(), chunk.data(), carry, text.size() - carry, output.data());
      const std::size_t reference_size =
          decode_chunk(scalar_decode_kernel(), reference.data(), reference_carry,
                       text.size() - reference_carry, reference_output.data());
      ASSERT_EQ(size, reference_size);
      ASSERT_EQ(carry, reference_carry);
      ASSERT_TRUE(std::equal(output.begin(), output.begin() + static_cast<long>(size),
                             reference_output.begin()));
      ASSERT_TRUE(
          std::equal(chunk.begin(), chunk.begin() + static_cast<long>(carry), reference.begin()));
    }
  }
}

}  // namespace
}  // namespace b90
