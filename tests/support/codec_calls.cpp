#include "codec_calls.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/api_with_kernel.hpp"
#include "guarded_buffer.hpp"

namespace b90::support {

namespace {

// The helpers give every call the room it needs, so anything but success is a fault.
void require_ok(b90_status status) {
  if (status != B90_OK) {
    std::fprintf(stderr, "unexpected status: %s\n", b90_status_message(status));
    std::abort();
  }
}

// The largest piece of `input` that `pieces` cuts.
std::size_t largest_piece(std::size_t size, std::span<const std::size_t> pieces) {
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
  const std::size_t largest = most(largest_piece(input.size(), pieces));
  guarded_buffer ending_at_guard(largest, flush_with::end);
  guarded_buffer starting_at_guard(largest, flush_with::start);
  std::size_t position = 0;
  std::size_t i = 0;
  do {
    const bool at_end = i % 2 == 0;
    const std::size_t asked = pieces.empty() ? 0 : pieces[i++ % pieces.size()];
    const std::size_t size = std::min(asked == 0 ? input.size() : asked, input.size() - position);
    const std::size_t capacity = most(size);
    unsigned char* out = at_end ? ending_at_guard.data() + ending_at_guard.size() - capacity
                                : starting_at_guard.data();
    consume(input.data() + position, size, out, capacity);
    position += size;
  } while (position < input.size());
}

}  // namespace

std::string decode_text(std::string_view text, const decode_kernel& kernel,
                        std::span<const std::size_t> pieces) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::string decoded;
  std::size_t written = 0;
  const auto most = [](std::size_t size) { return B90_DECODER_UPDATE_MAX(size); };
  in_pieces(text, pieces, most,
            [&](const char* bytes, std::size_t size, unsigned char* out, std::size_t capacity) {
              require_ok(
                  api::decoder_update_with(kernel, &decoder, bytes, size, out, capacity, &written));
              decoded.append(reinterpret_cast<const char*>(out), written);
            });
  guarded_buffer room(B90_DECODER_FINISH_MAX);
  require_ok(b90_decoder_finish(&decoder, room.data(), room.size(), &written));
  return decoded.append(room.view().substr(0, written));
}

std::string decode_text_in_place(std::string_view text, const decode_kernel& kernel,
                                 std::span<const std::size_t> pieces) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::string decoded;
  std::size_t written = 0;
  const auto with_headroom = [](std::size_t size) { return B90_IN_PLACE_HEADROOM + size; };
  in_pieces(
      text, pieces, with_headroom,
      [&](const char* bytes, std::size_t size, unsigned char* buffer, std::size_t) {
        std::memcpy(buffer + B90_IN_PLACE_HEADROOM, bytes, size);
        require_ok(api::decoder_update_in_place_with(kernel, &decoder, buffer, size, &written));
        decoded.append(reinterpret_cast<const char*>(buffer), written);
      });
  guarded_buffer room(B90_DECODER_FINISH_MAX);
  require_ok(b90_decoder_finish(&decoder, room.data(), room.size(), &written));
  return decoded.append(room.view().substr(0, written));
}

std::string encode_text(std::string_view data, const encode_kernel& kernel, std::size_t line_length,
                        std::span<const std::size_t> pieces) {
  b90_encoder encoder;
  b90_encoder_init(&encoder, line_length);
  std::string text;
  std::size_t written = 0;
  const auto most = [line_length](std::size_t size) {
    return B90_ENCODER_UPDATE_MAX(size, line_length);
  };
  in_pieces(data, pieces, most,
            [&](const char* bytes, std::size_t size, unsigned char* out, std::size_t capacity) {
              require_ok(
                  api::encoder_update_with(kernel, &encoder, bytes, size, out, capacity, &written));
              text.append(reinterpret_cast<const char*>(out), written);
            });
  guarded_buffer room(B90_ENCODER_FINISH_MAX);
  require_ok(b90_encoder_finish(&encoder, room.data(), room.size(), &written));
  return text.append(room.view().substr(0, written));
}

std::string decode_in_reads(std::string_view text, const decode_kernel& kernel,
                            std::span<const std::size_t> read_sizes) {
  unsigned char chunk[CHUNK_TEXT_SIZE];
  unsigned char output[CHUNK_DATA_SIZE];
  std::string decoded;
  std::size_t carry = 0;
  std::size_t position = 0;
  for (std::size_t i = 0; position < text.size(); ++i) {
    const std::size_t asked = std::max<std::size_t>(read_sizes[i % read_sizes.size()], 1);
    const std::size_t count = std::min({asked, CHUNK_TEXT_SIZE - carry, text.size() - position});
    std::memcpy(chunk + carry, text.data() + position, count);
    position += count;
    const std::size_t size = decode_chunk(kernel, chunk, carry, count, output);
    decoded.append(reinterpret_cast<const char*>(output), size);
  }
  const std::size_t size = decode_final_group(chunk, carry, output);
  decoded.append(reinterpret_cast<const char*>(output), size);
  return decoded;
}

}  // namespace b90::support
