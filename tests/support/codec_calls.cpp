#include "codec_calls.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/api_with_kernel.hpp"

namespace b90::testing {

namespace {

// The helpers give every call the room it needs, so anything but success is a fault.
void require_ok(b90_status status) {
  if (status != B90_OK) {
    std::fprintf(stderr, "unexpected status: %s\n", b90_status_message(status));
    std::abort();
  }
}

// The pieces of `input`, `piece` bytes each but the last; one piece for 0.
template <class Consume>
void in_pieces(std::string_view input, std::size_t piece, Consume consume) {
  if (piece == 0) {
    piece = std::max<std::size_t>(input.size(), 1);
  }
  std::size_t position = 0;
  do {
    const std::size_t size = std::min(piece, input.size() - position);
    consume(input.data() + position, size);
    position += size;
  } while (position < input.size());
}

}  // namespace

std::string decode_text(std::string_view text, const decode_kernel& kernel, std::size_t piece) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::string decoded;
  std::vector<unsigned char> room;
  std::size_t written = 0;
  in_pieces(text, piece, [&](const char* bytes, std::size_t size) {
    room.resize(B90_DECODER_UPDATE_MAX(size));
    require_ok(api::decoder_update_with(kernel, &decoder, bytes, size, room.data(), room.size(),
                                        &written));
    decoded.append(room.begin(), room.begin() + static_cast<long>(written));
  });
  room.resize(B90_DECODER_FINISH_MAX);
  require_ok(b90_decoder_finish(&decoder, room.data(), room.size(), &written));
  decoded.append(room.begin(), room.begin() + static_cast<long>(written));
  return decoded;
}

std::string encode_data(std::string_view data, const encode_kernel& kernel, std::size_t line_length,
                        std::size_t piece) {
  b90_encoder encoder;
  b90_encoder_init(&encoder, line_length);
  std::string text;
  std::vector<unsigned char> room;
  std::size_t written = 0;
  in_pieces(data, piece, [&](const char* bytes, std::size_t size) {
    room.resize(B90_ENCODER_UPDATE_MAX(size, line_length));
    require_ok(api::encoder_update_with(kernel, &encoder, bytes, size, room.data(), room.size(),
                                        &written));
    text.append(room.begin(), room.begin() + static_cast<long>(written));
  });
  room.resize(B90_ENCODER_FINISH_MAX);
  require_ok(b90_encoder_finish(&encoder, room.data(), room.size(), &written));
  text.append(room.begin(), room.begin() + static_cast<long>(written));
  return text;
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

}  // namespace b90::testing
