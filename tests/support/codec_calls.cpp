/*
 * Runs the decoder, the encoder and the checker on a chosen kernel and gathers their results for
 * the tests to compare. The input is cut into pieces, and each piece is worked on in a buffer
 * bordered by a guard page, while one codec state carries over from piece to piece. Output is
 * copied out after each piece because the buffers are used again. Two further functions work
 * without a chosen kernel or pieces and give the expected check outcome and the expected bytes of
 * strict decoding.
 */
#include "codec_calls.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

#include "api/api_with_kernel.hpp"
#include "check/checker.hpp"
#include "format/format.hpp"
#include "guarded_buffer.hpp"

namespace b90::support {

namespace {

// The helpers give every call the room it needs, so anything but success is a fault.
void require_ok(b90_status status) {
  // Aborts instead of returning, so no helper goes on to use the written count of a failed call.
  if (status != B90_OK) {
    std::fprintf(stderr, "unexpected status: %s\n", b90_status_message(status));
    std::abort();
  }
}

// The largest piece of `input` that `pieces` cuts.
std::size_t largest_piece(std::size_t size, std::span<const std::size_t> pieces) {
  // An upper bound, since a short input may end before every size has had its turn. A size of 0
  // stands for the whole input: 100 bytes cut by {7, 3} give 7, by {7, 0} give 100.
  std::size_t largest = pieces.empty() ? size : 0;
  for (const std::size_t piece : pieces) {
    largest = std::max(largest, piece == 0 ? size : std::min(piece, size));
  }
  return largest;
}

// Cuts `input` into pieces of the sizes in `pieces`, taken in turn, and hands each to
// `consume` with the room that `most(piece)` says it may write: by turns the tail of a buffer
// that ends at a guard page and the head of one that starts at a guard page, so that a write on
// either side of the room faults. No sizes cut one piece; an empty input is one empty piece.
template <class Most, class Consume>
void in_pieces(std::string_view input, std::span<const std::size_t> pieces, Most most,
               Consume consume) {
  // Made once and kept for the next calls, as long as they are large enough: mapping pages
  // costs more than most calls.
  static std::unique_ptr<guarded_buffer> ending_at_guard;
  // Each instantiation has its own pair of buffers, and successive calls share it, so a helper
  // must not run on two threads at once.
  static std::unique_ptr<guarded_buffer> starting_at_guard;
  // Sizing by the largest piece is enough only if most never shrinks as its argument grows.
  const std::size_t largest = most(largest_piece(input.size(), pieces));
  // Both buffers are replaced together at the same size, so testing one of them covers both.
  if (ending_at_guard == nullptr || ending_at_guard->size() < largest) {
    ending_at_guard = std::make_unique<guarded_buffer>(largest, flush_with::end);
    starting_at_guard = std::make_unique<guarded_buffer>(largest, flush_with::start);
  }
  std::size_t position = 0;
  std::size_t i = 0;
  // With sizes {7, 3}, 12 bytes go as 7, 3 and 2, in the end, start and end buffers. The body runs
  // before the test, so an empty input still reaches consume once.
  do {
    // Read before the next line advances i, so the buffer and the size belong to the same turn.
    const bool at_end = i % 2 == 0;
    const std::size_t asked = pieces.empty() ? 0 : pieces[i++ % pieces.size()];
    const std::size_t size = std::min(asked == 0 ? input.size() : asked, input.size() - position);
    const std::size_t capacity = most(size);
    // The buffer may be larger than this piece needs, so the room is measured back from its end to
    // make its last byte touch the guard page.
    unsigned char* out = at_end ? ending_at_guard->data() + ending_at_guard->size() - capacity
                                : starting_at_guard->data();
    consume(input.data() + position, size, out, capacity);
    position += size;
  } while (position < input.size());
}

// The room for in-place calls: the text lies after the headroom, and the output is written from
// the start of the buffer.
const auto WITH_HEADROOM = [](std::size_t size) { return B90_IN_PLACE_HEADROOM + size; };

}  // namespace

std::string decode_text(std::string_view text, const kernel& k, std::span<const std::size_t> pieces,
                        path_counts* counts) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::string decoded;
  std::size_t written = 0;
  const auto most = [](std::size_t size) { return B90_DECODER_UPDATE_MAX(size); };
  in_pieces(text, pieces, most,
            [&](const char* bytes, std::size_t size, unsigned char* out, std::size_t capacity) {
              require_ok(api::decoder_update_with(k, &decoder, bytes, size, out, capacity, &written,
                                                  counts));
              // written is the count of this call alone, not a running total.
              decoded.append(reinterpret_cast<const char*>(out), written);
            });
  guarded_buffer room(B90_DECODER_FINISH_MAX);
  require_ok(b90_decoder_finish(&decoder, room.data(), room.size(), &written));
  return decoded.append(room.view().substr(0, written));
}

std::string decode_text_in_place(std::string_view text, const kernel& k,
                                 std::span<const std::size_t> pieces, path_counts* counts) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::string decoded;
  std::size_t written = 0;
  in_pieces(
      text, pieces, WITH_HEADROOM,
      [&](const char* bytes, std::size_t size, unsigned char* buffer, std::size_t) {
        // In-place decoding overwrites its buffer, so it works on a copy and leaves the caller's
        // text as it was.
        std::memcpy(buffer + B90_IN_PLACE_HEADROOM, bytes, size);
        require_ok(api::decoder_update_in_place_with(k, &decoder, buffer, size, &written, counts));
        decoded.append(reinterpret_cast<const char*>(buffer), written);
      });
  guarded_buffer room(B90_DECODER_FINISH_MAX);
  require_ok(b90_decoder_finish(&decoder, room.data(), room.size(), &written));
  return decoded.append(room.view().substr(0, written));
}

std::string encode_text(std::string_view data, const kernel& k, std::size_t line_length,
                        std::span<const std::size_t> pieces) {
  b90_encoder encoder;
  b90_encoder_init(&encoder, line_length);
  std::string text;
  std::size_t written = 0;
  // Line breaks take room as well, so the bound must use the same line length as the encoder.
  const auto most = [line_length](std::size_t size) {
    return B90_ENCODER_UPDATE_MAX(size, line_length);
  };
  in_pieces(
      data, pieces, most,
      [&](const char* bytes, std::size_t size, unsigned char* out, std::size_t capacity) {
        require_ok(api::encoder_update_with(k, &encoder, bytes, size, out, capacity, &written));
        text.append(reinterpret_cast<const char*>(out), written);
      });
  guarded_buffer room(B90_ENCODER_FINISH_MAX);
  require_ok(b90_encoder_finish(&encoder, room.data(), room.size(), &written));
  return text.append(room.view().substr(0, written));
}

// The position after the run counts too: two runs that report the same fault but stop at different
// places are not equal.
bool operator==(const check_outcome& a, const check_outcome& b) {
  return a.verdict.fault == b.verdict.fault && a.verdict.offset == b.verdict.offset &&
         a.verdict.line == b.verdict.line && a.verdict.column == b.verdict.column &&
         a.offset == b.offset && a.line == b.line;
}

std::ostream& operator<<(std::ostream& out, const check_outcome& o) {
  return out << "fault " << o.verdict.fault << " at " << o.verdict.offset << " (" << o.verdict.line
             << ":" << o.verdict.column << "), next " << o.offset << " on line " << o.line;
}

namespace {

// Finishing comes first because a short last group gets its verdict there. The verdict's offset is
// where the fault lies; the outcome's own offset and line are the checker's position.
check_outcome outcome_of(b90_checker& checker) {
  check_outcome outcome{};
  b90_checker_finish(&checker, &outcome.verdict);
  b90_checker_position(&checker, &outcome.offset, &outcome.line);
  return outcome;
}

}  // namespace

check_outcome check_text(std::string_view text, const kernel& k,
                         std::span<const std::size_t> pieces, path_counts* counts) {
  b90_checker checker;
  b90_checker_init(&checker);
  in_pieces(
      text, pieces, [](std::size_t size) { return size; },
      [&](const char* bytes, std::size_t size, unsigned char* buffer, std::size_t) {
        // The copy fills the room exactly, so a kernel that reads past the text, or before it in
        // the other buffer, faults at the guard page.
        std::memcpy(buffer, bytes, size);
        api::checker_update_with(k, checker, buffer, size, counts);
      });
  return outcome_of(checker);
}

check_outcome check_text_by_reference(std::string_view text) {
  b90_checker checker;
  b90_checker_init(&checker);
  // Calls check_bytes directly on the whole text, with no kernel chosen, to give the outcome the
  // kernels are compared with.
  check_bytes(checker, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return outcome_of(checker);
}

strict_outcome decode_strictly(std::string_view text, const kernel& k,
                               std::span<const std::size_t> pieces, path_counts* counts) {
  b90_checker checker;
  b90_decoder decoder;
  b90_checker_init(&checker);
  b90_decoder_init(&decoder);
  strict_outcome outcome;
  in_pieces(text, pieces, WITH_HEADROOM,
            [&](const char* bytes, std::size_t size, unsigned char* buffer, std::size_t) {
              std::memcpy(buffer + B90_IN_PLACE_HEADROOM, bytes, size);
              const std::size_t written =
                  api::update_in_place_checked_with(k, decoder, checker, buffer, size, counts);
              outcome.bytes.append(reinterpret_cast<const char*>(buffer), written);
              // Once the checker holds a fault the decoder holds no digits, so its finish writes
              // nothing.
              if (checker.result.fault != B90_CANONICAL && decoder.carry_size != 0) {
                std::fprintf(stderr, "the decoder holds digits after a fault\n");
                std::abort();
              }
            });
  // The decoder is not finished, so digits of a short last group add nothing to bytes;
  // groups_before likewise yields whole groups only.
  outcome.check = outcome_of(checker);
  return outcome;
}

// Drops whitespace and other bytes that are not digits, then decodes whole groups: for "Iu-V#VD~$"
// with end 7 there are seven digits, so "Iu-V#" gives "Hi!\n" and "VD" is left out. The end should
// be no later than the first fault, so that no overflowing group is decoded.
std::string groups_before(std::string_view text, std::size_t end) {
  std::string digits;
  for (const char c : text.substr(0, end)) {
    if (is_significant(static_cast<unsigned char>(c))) {
      digits.push_back(c);
    }
  }
  std::string bytes;
  for (std::size_t g = 0; g + GROUP_CHARS <= digits.size(); g += GROUP_CHARS) {
    unsigned char value[GROUP_BYTES];
    store_group_value(decode_group(reinterpret_cast<const unsigned char*>(digits.data() + g)),
                      value);
    bytes.append(reinterpret_cast<const char*>(value), GROUP_BYTES);
  }
  return bytes;
}

}  // namespace b90::support
