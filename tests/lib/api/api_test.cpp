// The C API: sizes, one shot against streaming for every kernel, room, and misuse.
#include <b90.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "api/api_with_kernel.hpp"
#include "codec_calls.hpp"
#include "every_kernel.hpp"
#include "guarded_buffer.hpp"
#include "layouts.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

using support::guarded_buffer;

// A line length of 0 adds no line feeds; otherwise each line ends in one, the last included. So 61
// bytes make 15 groups and one byte over, 75 + 2 = 77 characters, and two line feeds bring that to
// 79. A size too large for size_t comes back as SIZE_MAX: in the last case the characters alone
// would still fit, but not with a line feed after each.
TEST(Sizes, EncodedSizeIsExactAndOverflowIsReported) {
  const struct {
    std::size_t data;
    std::size_t line_length;
    std::size_t text;
  } cases[] = {
      {0, 76, 0},
      {1, 76, 3},
      {3, 0, 4},
      {4, 0, 5},
      {4, 1, 10},
      {60, 76, 76},
      {61, 76, 79},
      {8000, 76, 10132},
      {SIZE_MAX, 0, SIZE_MAX},
      {SIZE_MAX / 5 * 4, 1, SIZE_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.data << " bytes, lines of " << c.line_length);
    EXPECT_EQ(b90_encoded_size(c.data, c.line_length), c.text);
  }
  for (std::size_t size = 0; size < 300; ++size) {
    const std::string data = support::random_bytes(size, 1);
    for (const std::size_t line_length : {0u, 1u, 7u, 76u}) {
      ASSERT_EQ(b90_encoded_size(size, line_length),
                support::encode_text(data, best_kernel(), line_length).size());
    }
  }
}

// Nine digits scattered among skipped bytes are one group and four digits over, 4 + 3 = 7 bytes; a
// lone digit stands for no byte. The maximum counts every byte of text as a digit, so it must
// equal the exact size of an equally long text of nothing but '!'.
TEST(Sizes, DecodedSizesBoundAndCountTheDigits) {
  const struct {
    std::string text;
    std::size_t bytes;
  } cases[] = {{"", 0}, {"!", 0}, {"!!", 1}, {"!!!!!", 4}, {"!! \n!!!\t!!!!", 7}, {" \x80{~\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(b90_decoded_size(c.text.data(), c.text.size()), c.bytes);
    EXPECT_GE(b90_decoded_size_max(c.text.size()), c.bytes);
    EXPECT_EQ(b90_decoded_size_max(c.text.size()),
              b90_decoded_size(std::string(c.text.size(), '!').data(), c.text.size()));
  }
  // A remainder of 0 leaves no final group, and one of 3 leaves three digits worth 2 more bytes.
  // Dividing before multiplying keeps the expected value from wrapping.
  static_assert(SIZE_MAX % 5 == 0 || SIZE_MAX % 5 == 3);
  EXPECT_EQ(b90_decoded_size_max(SIZE_MAX), SIZE_MAX / 5 * 4 + (SIZE_MAX % 5 == 3 ? 2 : 0));
  EXPECT_EQ(b90_decoded_size(nullptr, 0), 0u);
}

// Splits [0, size) into pieces of random sizes from 1 byte up, some of them long.
std::vector<std::size_t> random_pieces(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::size_t> pieces;
  while (size > 0) {
    // Roughly one piece in three may be up to 20000 bytes long, the others up to 16. Adding 1
    // makes each round progress, and the minimum cuts the last piece so that they add up to
    // exactly `size`.
    const std::size_t most = random() % 3 == 0 ? 20000 : 16;
    const std::size_t piece = std::min<std::size_t>(1 + random() % most, size);
    pieces.push_back(piece);
    size -= piece;
  }
  return pieces;
}

using DecodeApi = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(DecodeApi);

// The one-shot result is the yardstick: the same text is then streamed in random pieces, once into
// a separate buffer and once in place, and both must match it.
TEST_P(DecodeApi, StreamingInRandomPiecesInPlaceOrNotEqualsOneShot) {
  for (std::uint32_t seed = 0; seed < 12; ++seed) {
    // Seeds 0 to 5 give 0 to 15 bytes, a few groups at most; seeds 6 to 11 give 36000 to 121000,
    // more than the longest random piece.
    const std::size_t size = seed < 6 ? seed * 3 : 1000 * seed * seed;
    // Canonical text with random skipped bytes: a third of the bytes, then none, then all.
    const std::string text =
        seed % 3 == 2 ? support::random_text(size, 0.3, seed)
                      : support::interleave(
                            support::reference_encode(support::random_bytes(size, seed)), 1 + seed,
                            support::skipped_byte_values().substr(seed * 7 % 100, seed % 4));
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << text.size() << " bytes");
    const guarded_buffer input(text);
    guarded_buffer output(b90_decoded_size(input.data(), input.size()));
    std::size_t written = 0;
    ASSERT_EQ(api::decode_with(kernel(), input.data(), input.size(), output.data(), output.size(),
                               &written),
              B90_OK);
    ASSERT_EQ(written, output.size());
    const std::vector<std::size_t> pieces = random_pieces(text.size(), seed);
    EXPECT_EQ(support::decode_text(text, kernel(), pieces), output.view());
    EXPECT_EQ(support::decode_text_in_place(text, kernel(), pieces), output.view());
  }
}

TEST_P(DecodeApi, WritesOnlyItsBytesWhereTheEncodersLinesBreak) {
  // Lines of 76 in which one digit became a space: the line feeds still stand where they should,
  // so the damage shows only once a stage's digits are gathered. Given exactly its room, in a
  // buffer that ends at a guard page, the decoder writes nothing past its own bytes. The stages
  // of lines start on the sixth line, so that the last one ends with the text.
  const std::string lines = support::encode_text(support::random_bytes(8 * 608 + 304, 5));
  // 608 bytes make 760 digits, ten lines of 76, or 770 bytes with their line feeds, so the damage
  // starts after fifty lines. The step of 97 is 20 more than a line's 77 bytes, which moves the
  // damaged column from round to round.
  for (std::size_t at = 5 * 770; at < lines.size(); at += 97) {
    std::string text = lines;
    // The search returns `at` itself only when that byte is a line feed; the digit before it is
    // then damaged instead.
    text[at == text.find('\n', at) ? at - 1 : at] = ' ';
    SCOPED_TRACE(::testing::Message() << "a space at " << at);
    // One digit less leaves 6459, that is 1291 groups and four digits over: 5164 + 3 = 5167 bytes,
    // where the undamaged text holds 5168.
    const std::string expected = support::decode_text(text, scalar_kernel());
    const guarded_buffer input(text);
    guarded_buffer output(expected.size());
    std::size_t written = 0;
    ASSERT_EQ(api::decode_with(kernel(), input.data(), input.size(), output.data(), output.size(),
                               &written),
              B90_OK);
    ASSERT_EQ(output.view(), expected);
  }
}

using EncodeApi = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(EncodeApi);

TEST_P(EncodeApi, StreamingInRandomPiecesEqualsOneShot) {
  for (std::uint32_t seed = 0; seed < 12; ++seed) {
    const std::size_t size = seed < 6 ? seed * 3 : 1000 * seed * seed;
    const std::string data = support::random_bytes(size, seed);
    // Length 0 is one unbroken line and 1 puts a line feed after every character. Neither 76 nor
    // 997 is a multiple of a group's five characters, so lines also end inside groups.
    for (const std::size_t line_length : {0u, 1u, 76u, 997u}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", lines of " << line_length);
      const guarded_buffer input(data);
      guarded_buffer output(b90_encoded_size(size, line_length));
      std::size_t written = 0;
      ASSERT_EQ(api::encode_with(kernel(), input.data(), size, line_length, output.data(),
                                 output.size(), &written),
                B90_OK);
      ASSERT_EQ(written, output.size());
      EXPECT_EQ(support::encode_text(data, kernel(), line_length, random_pieces(size, seed)),
                output.view());
    }
  }
}

// A call into `room` bytes: its status and what it wrote. Encoding that fails for lack of room
// writes nothing; decoding that fails may have used its room on the way, but no byte past it
// (the room ends at a guard page). Either way a failed call says it wrote nothing.
enum class when_failing { writes_nothing, may_use_its_room };

struct outcome {
  b90_status status;
  std::string output;
};
using call = std::function<b90_status(unsigned char* room, std::size_t size, std::size_t* written)>;

// The room is filled with '#' and the count preset to 12345, so that untouched bytes can be
// recognised and a failing call has to set the count to 0 itself. The output is cut to the
// reported count, so a caller may offer more room than needed and learn the size from the result.
outcome call_with_room(const call& f, std::size_t room_size, when_failing failing) {
  guarded_buffer room(room_size);
  std::fill(room.data(), room.data() + room_size, '#');
  std::size_t written = 12345;
  const b90_status status = f(room.data(), room_size, &written);
  if (status != B90_OK) {
    EXPECT_EQ(written, 0u);
    if (failing == when_failing::writes_nothing) {
      EXPECT_EQ(room.view(), std::string(room_size, '#')) << "a failed call wrote";
    }
    return {status, ""};
  }
  return {status, std::string(room.view().substr(0, written))};
}

// Exactly `needed` bytes of room succeed and fill them; one byte less fails.
void expect_needs_exactly(const call& f, std::size_t needed, when_failing failing) {
  // The call runs twice and must start afresh each time. A streaming update would move its state
  // on in this first run, so the streaming tests use call_with_room directly.
  const outcome enough = call_with_room(f, needed, failing);
  EXPECT_EQ(enough.status, B90_OK);
  EXPECT_EQ(enough.output.size(), needed);
  // No room is smaller than none: needed - 1 would wrap to SIZE_MAX.
  if (needed > 0) {
    EXPECT_EQ(call_with_room(f, needed - 1, failing).status, B90_OUTPUT_TOO_SMALL);
  }
}

TEST(Room, OneShotCallsNeedExactlyTheirSizes) {
  // Sizes 0 to 5 cover no bytes, the three partial groups, a complete one and a byte behind it.
  // Decoding needs `size` bytes whatever the line length, as line feeds take no room.
  for (const std::size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 75u, 76u, 77u, 12345u}) {
    const std::string data = support::random_bytes(size, 3);
    for (const std::size_t line_length : {0u, 1u, 76u}) {
      SCOPED_TRACE(::testing::Message() << size << " bytes, lines of " << line_length);
      const std::size_t text_size = b90_encoded_size(size, line_length);
      expect_needs_exactly(
          [&](unsigned char* room, std::size_t capacity, std::size_t* written) {
            return b90_encode(data.data(), size, line_length, room, capacity, written);
          },
          text_size, when_failing::writes_nothing);
      const std::string text = support::encode_text(data, best_kernel(), line_length);
      expect_needs_exactly(
          [&](unsigned char* room, std::size_t capacity, std::size_t* written) {
            return b90_decode(text.data(), text.size(), room, capacity, written);
          },
          size, when_failing::may_use_its_room);
    }
  }
}

// Bytes of the carry past carry_size are left out, so a failed call may have touched them. The
// counts are compared first, which makes one range fit both carries.
bool same_state(const b90_decoder& a, const b90_decoder& b) {
  return a.carry_size == b.carry_size && a.finished == b.finished &&
         std::equal(a.carry, a.carry + a.carry_size, b.carry);
}

using ExactRoom = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(ExactRoom);

TEST_P(ExactRoom, DecodingIntoTheDecodedSizeSucceedsAndAByteLessFailsLeavingTheStream) {
  // Each text in one call and in two, behind a carry; the room exactly the bytes of the groups
  // the call completes (and for one shot its final group), or a byte less.
  const std::string data = support::random_bytes(20000, 21);
  const std::string digits = support::reference_encode(data);
  // No digits, a lone one, a partial group, a complete one, one with a digit over, skipped bytes
  // alone, and a group whose value passes 32 bits and wraps, followed by a skipped byte and two
  // digits.
  std::vector<std::string> texts = {"", "!", "!!", "!!!!!", "!!!!!!", " \n ", "zzzzz~zz"};
  for (const support::layout& layout : support::layouts()) {
    texts.push_back(support::laid_out(digits, layout));
    // The full digits end on a complete group, 20000 bytes giving 25000 of them. The first 1003
    // are 200 groups and three digits over, 802 bytes, so each layout is also tried with a final
    // group.
    texts.push_back(support::laid_out(digits.substr(0, 1003), layout));
  }
  texts.push_back(support::random_text(5000, 0.3, 22));
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::Message() << text.size() << " bytes: " << text.substr(0, 12));
    const std::string expected = support::decode_text(text, scalar_kernel());
    ASSERT_EQ(b90_decoded_size(text.data(), text.size()), expected.size());
    expect_needs_exactly(
        [&](unsigned char* room, std::size_t capacity, std::size_t* written) {
          return api::decode_with(kernel(), text.data(), text.size(), room, capacity, written);
        },
        expected.size(), when_failing::may_use_its_room);
    for (const std::size_t split : {text.size() / 3, text.size()}) {
      b90_decoder decoder;
      b90_decoder_init(&decoder);
      std::string decoded;
      // A split at the end hands the whole text to the first update and leaves the second empty,
      // which must then succeed with no room at all.
      const std::pair<std::size_t, std::size_t> updates[] = {{0, split}, {split, text.size()}};
      for (const auto& update_range : updates) {
        const std::size_t from = update_range.first;
        const std::size_t to = update_range.second;
        const call update = [&](unsigned char* room, std::size_t capacity, std::size_t* written) {
          return api::decoder_update_with(kernel(), &decoder, text.data() + from, to - from, room,
                                          capacity, written);
        };
        // An update needs room for the groups complete at its end less those complete at its
        // start. A group that straddles the split therefore counts for the second update: behind
        // three carried digits, two more release 4 bytes.
        const std::size_t needed =
            support::groups_before(text, to).size() - support::groups_before(text, from).size();
        const b90_decoder before = decoder;
        if (needed > 0) {
          ASSERT_EQ(call_with_room(update, needed - 1, when_failing::may_use_its_room).status,
                    B90_OUTPUT_TOO_SMALL);
          ASSERT_TRUE(same_state(decoder, before)) << "a failed update changed the decoder";
        }
        // This retry uses the decoder the failed call left behind, so its output continues the
        // stream only if that call consumed nothing.
        const outcome exact = call_with_room(update, needed, when_failing::may_use_its_room);
        ASSERT_EQ(exact.status, B90_OK);
        decoded += exact.output;
      }
      std::size_t last = 0;
      unsigned char tail[B90_DECODER_FINISH_MAX];
      ASSERT_EQ(b90_decoder_finish(&decoder, tail, sizeof tail, &last), B90_OK);
      decoded.append(reinterpret_cast<const char*>(tail), last);
      ASSERT_EQ(decoded, expected);
    }
  }
}

TEST(Room, StreamingCallsThatFailLeaveTheirStateForARetry) {
  const std::string data = support::random_bytes(103, 4);
  const std::string text = support::interleave(support::reference_encode(data), 7, "\n ");
  b90_encoder encoder;
  b90_encoder_init(&encoder, 10);
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::string encoded;
  std::string decoded;
  // Odd pieces, so that every update starts behind a carry; each first tried one byte short.
  for (std::size_t position = 0; position < data.size(); position += 13) {
    const std::size_t piece = std::min<std::size_t>(13, data.size() - position);
    const call update = [&](unsigned char* room, std::size_t capacity, std::size_t* written) {
      return b90_encoder_update(&encoder, data.data() + position, piece, room, capacity, written);
    };
    // The characters of the complete groups so far and a line feed after every ten.
    const std::size_t chars = (position + piece) / GROUP_BYTES * GROUP_CHARS;
    // The first 13 bytes complete three groups: 15 characters and one line feed, 16 in all. After
    // 26 bytes the total is 30 + 3 = 33, so the second update needs 17. Subtracting what is
    // already encoded works only because `encoded` grows by successful calls alone.
    const std::size_t needed = chars + chars / 10 - encoded.size();
    if (needed > 0) {
      ASSERT_EQ(call_with_room(update, needed - 1, when_failing::writes_nothing).status,
                B90_OUTPUT_TOO_SMALL);
    }
    encoded += call_with_room(update, needed, when_failing::writes_nothing).output;
  }
  for (std::size_t position = 0; position < text.size(); position += 13) {
    const std::size_t piece = std::min<std::size_t>(13, text.size() - position);
    const call update = [&](unsigned char* room, std::size_t capacity, std::size_t* written) {
      return b90_decoder_update(&decoder, text.data() + position, piece, room, capacity, written);
    };
    // Skipped bytes are spread through the text, so the room an update needs is measured by a
    // trial run with the largest room. That run advances the decoder, and the saved copy puts it
    // back before the two real calls.
    b90_decoder copy = decoder;
    const std::size_t needed =
        call_with_room(update, B90_DECODER_UPDATE_MAX(piece), when_failing::may_use_its_room)
            .output.size();
    decoder = copy;
    if (needed > 0) {
      ASSERT_EQ(call_with_room(update, needed - 1, when_failing::may_use_its_room).status,
                B90_OUTPUT_TOO_SMALL);
    }
    decoded += call_with_room(update, needed, when_failing::may_use_its_room).output;
  }
  const call encoder_finish = [&](unsigned char* room, std::size_t capacity, std::size_t* written) {
    return b90_encoder_finish(&encoder, room, capacity, written);
  };
  const call decoder_finish = [&](unsigned char* room, std::size_t capacity, std::size_t* written) {
    return b90_decoder_finish(&decoder, room, capacity, written);
  };
  const std::string full_text = support::encode_text(data, best_kernel(), 10);
  // Of the 103 bytes three are left for the finish: four characters and the last line feed. It
  // needs 5 bytes, and is offered 4 first.
  ASSERT_EQ(call_with_room(encoder_finish, full_text.size() - encoded.size() - 1,
                           when_failing::writes_nothing)
                .status,
            B90_OUTPUT_TOO_SMALL);
  encoded += call_with_room(encoder_finish, full_text.size() - encoded.size(),
                            when_failing::writes_nothing)
                 .output;
  // The text's 129 digits are 25 groups and four over, so the finish owes 3 bytes and is offered 2
  // first. Unlike a decoder update, it must leave its room untouched when it fails.
  ASSERT_EQ(
      call_with_room(decoder_finish, data.size() - decoded.size() - 1, when_failing::writes_nothing)
          .status,
      B90_OUTPUT_TOO_SMALL);
  decoded +=
      call_with_room(decoder_finish, data.size() - decoded.size(), when_failing::writes_nothing)
          .output;
  EXPECT_EQ(encoded, full_text);
  EXPECT_EQ(decoded, data);
}

TEST(Misuse, NullPointersSizesTooLargeAndFinishedStreams) {
  unsigned char room[16];
  std::size_t written = 0;
  b90_check_result result;
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  b90_encoder encoder;
  b90_encoder_init(&encoder, B90_LINE_LENGTH);
  // The calls run while this table is built, and a braced list is evaluated in order. The entries
  // that finish a stream must therefore stay ahead of those that expect B90_FINISHED, and the
  // encoder's oversized update ahead of its finish. Null data is accepted where the size is 0.
  const struct {
    const char* call;
    b90_status status;
    b90_status expected;
  } cases[] = {
      {"encode, null data", b90_encode(nullptr, 1, 0, room, 16, &written), B90_INVALID_ARGUMENT},
      {"encode, null text", b90_encode("a", 1, 0, nullptr, 16, &written), B90_INVALID_ARGUMENT},
      {"encode, null count", b90_encode("a", 1, 0, room, 16, nullptr), B90_INVALID_ARGUMENT},
      {"encode, nothing", b90_encode(nullptr, 0, 0, nullptr, 0, &written), B90_OK},
      {"encode, size too large", b90_encode("a", SIZE_MAX, 1, room, 16, &written),
       B90_INVALID_ARGUMENT},
      {"decode, null text", b90_decode(nullptr, 1, room, 16, &written), B90_INVALID_ARGUMENT},
      {"decode, nothing", b90_decode(nullptr, 0, nullptr, 0, &written), B90_OK},
      {"check, null result", b90_check("a", 1, nullptr), B90_INVALID_ARGUMENT},
      {"check, null text", b90_check(nullptr, 1, &result), B90_INVALID_ARGUMENT},
      {"decoder, null", b90_decoder_update(nullptr, "a", 1, room, 16, &written),
       B90_INVALID_ARGUMENT},
      {"encoder, size too large", b90_encoder_update(&encoder, "a", SIZE_MAX, room, 16, &written),
       B90_INVALID_ARGUMENT},
      {"decoder finish", b90_decoder_finish(&decoder, room, 16, &written), B90_OK},
      {"decoder update after finish", b90_decoder_update(&decoder, "a", 1, room, 16, &written),
       B90_FINISHED},
      {"decoder finish again", b90_decoder_finish(&decoder, room, 16, &written), B90_FINISHED},
      {"encoder finish", b90_encoder_finish(&encoder, room, 16, &written), B90_OK},
      {"encoder update after finish", b90_encoder_update(&encoder, "a", 1, room, 16, &written),
       B90_FINISHED},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.status, c.expected) << c.call << ": " << b90_status_message(c.status);
  }
}

// A state is caller memory: one written over, by a stray write or by two streams sharing it, is
// refused rather than followed out of the buffers its counts size.
TEST(Misuse, StatesWrittenOverAreRefused) {
  unsigned char room[64] = {};
  // Preset to 1, so that the check for 0 below shows a refused call clearing the count.
  std::size_t written = 1;
  // A group is complete at five digits, so a decoder carries at most four between calls. The cases
  // take 5, the first count out of range, and 255, the largest an eight-bit field holds.
  const auto decoder_with = [](unsigned carry) {
    b90_decoder decoder;
    b90_decoder_init(&decoder);
    decoder.carry_size = static_cast<unsigned char>(carry);
    return decoder;
  };
  const auto encoder_with = [](std::size_t line_length, std::size_t column, unsigned carry) {
    b90_encoder encoder;
    b90_encoder_init(&encoder, line_length);
    encoder.column = column;
    encoder.carry_size = static_cast<unsigned char>(carry);
    return encoder;
  };
  const struct {
    const char* state;
    b90_decoder decoder;
  } decoders[] = {{"five digits carried", decoder_with(5)}, {"255 carried", decoder_with(255)}};
  for (const auto& c : decoders) {
    // Each call gets the damaged state afresh, so that its refusal cannot stem from an earlier
    // call.
    b90_decoder d = c.decoder;
    EXPECT_EQ(b90_decoder_update(&d, "!!!!!", 5, room, sizeof room, &written), B90_INVALID_ARGUMENT)
        << c.state;
    EXPECT_EQ(written, 0u);
    d = c.decoder;
    EXPECT_EQ(b90_decoder_update_in_place(&d, room, 8, &written), B90_INVALID_ARGUMENT) << c.state;
    d = c.decoder;
    EXPECT_EQ(b90_decoder_finish(&d, room, sizeof room, &written), B90_INVALID_ARGUMENT) << c.state;
  }
  // A usable encoder carries at most three bytes, and its column lies below the line length, or is
  // 0 when lines are unbroken. Each entry breaks one of these rules and keeps the other. The
  // column SIZE_MAX - 1 is one where a sum would mislead: five characters more wrap it round to 3,
  // which looks like a column within a line of 10.
  const struct {
    const char* state;
    b90_encoder encoder;
  } encoders[] = {
      {"four bytes carried", encoder_with(76, 0, 4)},
      {"a column at the line's end", encoder_with(76, 76, 0)},
      {"a column past it", encoder_with(10, SIZE_MAX - 1, 3)},
      {"a column in one unbroken line", encoder_with(0, 5, 2)},
  };
  for (const auto& c : encoders) {
    b90_encoder e = c.encoder;
    EXPECT_EQ(b90_encoder_update(&e, "abcdefgh", 8, room, sizeof room, &written),
              B90_INVALID_ARGUMENT)
        << c.state;
    e = c.encoder;
    EXPECT_EQ(b90_encoder_finish(&e, room, sizeof room, &written), B90_INVALID_ARGUMENT) << c.state;
  }
  b90_checker checker;
  b90_checker_init(&checker);
  // A count of 200 must be refused twice: by the checker's own update, seen in an offset that
  // stays put, and by the decoder call that is handed this checker.
  checker.digits = 200;
  const b90_checker before = checker;
  b90_checker_update(&checker, "!!!!!!!!!!", 10);
  EXPECT_EQ(checker.next.offset, before.next.offset) << "a checker written over is left alone";
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  EXPECT_EQ(b90_decoder_update_in_place_checked(&decoder, &checker, room, 10, &written),
            B90_INVALID_ARGUMENT);
  // A decoder and a checker that did not start together: their digit counts differ.
  b90_checker_init(&checker);
  b90_checker_update(&checker, "!!", 2);
  EXPECT_EQ(b90_decoder_update_in_place_checked(&decoder, &checker, room, 10, &written),
            B90_INVALID_ARGUMENT);
}

// B90_ENCODER_UPDATE_MAX is the room of an update from any column, for every line length up to
// SIZE_MAX: its ceiling of lines must not wrap.
TEST(Room, AnEncoderUpdateSizedByItsMacroFitsFromAnyColumn) {
  const std::string data = support::random_bytes(41, 5);
  for (const std::size_t line_length :
       {std::size_t{1}, std::size_t{7}, std::size_t{76}, SIZE_MAX / 2, SIZE_MAX - 1, SIZE_MAX}) {
    // The first and the last column a line can have. From the last, the very first character ends
    // a line: with lines of 7 and 9 bytes, the two complete groups give 10 characters and two line
    // feeds, against one from column 0. For lines of 1 both columns are 0.
    for (const std::size_t column : {std::size_t{0}, line_length - 1}) {
      // Steps of 3 from 0 to 39 go through all four remainders of a group of four bytes.
      for (std::size_t size = 0; size <= data.size(); size += 3) {
        b90_encoder encoder;
        b90_encoder_init(&encoder, line_length);
        // Set directly, since reaching a column near SIZE_MAX by encoding is out of the question.
        encoder.column = column;
        std::vector<unsigned char> room(B90_ENCODER_UPDATE_MAX(size, line_length));
        std::size_t written = 0;
        EXPECT_EQ(
            b90_encoder_update(&encoder, data.data(), size, room.data(), room.size(), &written),
            B90_OK)
            << "line length " << line_length << ", column " << column << ", " << size << " bytes";
      }
    }
  }
}

TEST(Messages, EveryStatusHasItsOwnSentence) {
  const std::string ok = b90_status_message(B90_OK);
  const std::string small = b90_status_message(B90_OUTPUT_TOO_SMALL);
  const std::string invalid = b90_status_message(B90_INVALID_ARGUMENT);
  const std::string finished = b90_status_message(B90_FINISHED);
  const std::string unknown = b90_status_message(static_cast<b90_status>(99));
  // A set drops equal strings, so five entries show that no two messages are the same.
  EXPECT_EQ((std::set<std::string>{ok, small, invalid, finished, unknown}).size(), 5u);
  // As the header says, for a value a C caller may pass although it is not listed.
  EXPECT_EQ(unknown, "Unknown status.");
}

}  // namespace
}  // namespace b90
