// Decoding through the C API: argument checks and sizes over the stream step in decode/.
#include "api/api_with_kernel.hpp"
#include "api/arguments.hpp"
#include "api/sizes.hpp"

namespace b90::api {

namespace {

// Decodes text[0, size) behind the decoder's carry into `data`, whose `capacity` has room for
// all of it, and returns the bytes written.
std::size_t decode_pieces(const decode_kernel& kernel, b90_decoder& decoder,
                          const unsigned char* text, std::size_t size, unsigned char* data,
                          std::size_t capacity) {
  // The count is widened to a size_t for `decode_from`, which takes the held digits and leaves the
  // new unfinished group's digits in `carry`; it must be stored back, or the next piece would join
  // the wrong digits.
  std::size_t carry = decoder.carry_size;
  const std::size_t written = decode_from(kernel, text, size, decoder.carry, carry, data, capacity);
  decoder.carry_size = static_cast<unsigned char>(carry);
  return written;
}

}  // namespace

// Each failure returns before any decoding, with the carry untouched, so the caller can pass the
// same piece again.
b90_status decoder_update_with(const decode_kernel& kernel, b90_decoder* decoder, const void* text,
                               std::size_t size, void* data, std::size_t capacity,
                               std::size_t* written) {
  // `valid_buffers` runs first, so `*written` is already 0 when a null decoder is refused, and the
  // null test must precede the read of `finished`.
  if (!valid_buffers(text, size, data, capacity, written) || decoder == nullptr) {
    return B90_INVALID_ARGUMENT;
  }
  if (decoder->finished) {
    return B90_FINISHED;
  }
  const auto* chars = static_cast<const unsigned char*>(text);
  // Counting the digits costs a pass, so it is done only when the room may be too small.
  if (capacity < B90_DECODER_UPDATE_MAX(size) &&
      capacity < group_bytes(count_digits(chars, size), decoder->carry_size)) {
    // With 2 digits held and 13 in the text, 15 digits make 3 groups, so a capacity below 12 ends
    // here.
    return B90_OUTPUT_TOO_SMALL;
  }
  *written =
      decode_pieces(kernel, *decoder, chars, size, static_cast<unsigned char*>(data), capacity);
  return B90_OK;
}

b90_status decoder_update_in_place_with(const decode_kernel& kernel, b90_decoder* decoder,
                                        void* buffer, std::size_t size, std::size_t* written) {
  // The buffer always holds the headroom, so it is never empty.
  if (!valid_buffers(buffer, B90_IN_PLACE_HEADROOM, nullptr, 0, written) || decoder == nullptr) {
    return B90_INVALID_ARGUMENT;
  }
  if (decoder->finished) {
    return B90_FINISHED;
  }
  // No capacity is checked: groups shrink from 5 characters to 4 bytes, and the headroom covers
  // digits held from earlier pieces. With 4 held, the first new character already completes a
  // group of 4 bytes.
  std::size_t carry = decoder->carry_size;
  *written = decode_in_place(kernel, static_cast<unsigned char*>(buffer), B90_IN_PLACE_HEADROOM,
                             size, decoder->carry, carry);
  decoder->carry_size = static_cast<unsigned char>(carry);
  return B90_OK;
}

b90_status decode_with(const decode_kernel& kernel, const void* text, std::size_t size, void* data,
                       std::size_t capacity, std::size_t* written) {
  if (!valid_buffers(text, size, data, capacity, written)) {
    return B90_INVALID_ARGUMENT;
  }
  // The exact size must include the final short group, since `decode_final_group` is given no
  // capacity. 7 digits need 5 bytes: 4 from the full group, 1 from the last two digits.
  if (capacity < b90_decoded_size_max(size) && capacity < b90_decoded_size(text, size)) {
    return B90_OUTPUT_TOO_SMALL;
  }
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  auto* bytes = static_cast<unsigned char*>(data);
  std::size_t count = decode_pieces(kernel, decoder, static_cast<const unsigned char*>(text), size,
                                    bytes, capacity);
  count += decode_final_group(decoder.carry, decoder.carry_size, bytes + count);
  *written = count;
  return B90_OK;
}

}  // namespace b90::api

using namespace b90;

// Clears the held digits and the finished flag, so a finished decoder can start a new stream.
void b90_decoder_init(b90_decoder* decoder) {
  if (decoder != nullptr) {
    *decoder = b90_decoder{};
  }
}

b90_status b90_decoder_update(b90_decoder* decoder, const void* text, size_t size, void* data,
                              size_t capacity, size_t* written) {
  return api::decoder_update_with(best_decode_kernel(), decoder, text, size, data, capacity,
                                  written);
}

b90_status b90_decoder_update_in_place(b90_decoder* decoder, void* buffer, size_t size,
                                       size_t* written) {
  return api::decoder_update_in_place_with(best_decode_kernel(), decoder, buffer, size, written);
}

b90_status b90_decoder_finish(b90_decoder* decoder, void* data, size_t capacity, size_t* written) {
  if (written == nullptr || decoder == nullptr || (data == nullptr && capacity != 0)) {
    return B90_INVALID_ARGUMENT;
  }
  *written = 0;
  if (decoder->finished) {
    return B90_FINISHED;
  }
  const std::size_t carry = decoder->carry_size;
  // k held digits end as k - 1 bytes, so 4 need room for 3. Testing for less than 2 first keeps 0
  // - 1 from wrapping to a huge size.
  if (capacity < (carry < 2 ? 0 : carry - 1)) {
    return B90_OUTPUT_TOO_SMALL;
  }
  *written = decode_final_group(decoder->carry, carry, static_cast<unsigned char*>(data));
  decoder->carry_size = 0;
  // Set only on success: after B90_OUTPUT_TOO_SMALL the digits are still held and the call can be
  // repeated with more room.
  decoder->finished = 1;
  return B90_OK;
}

b90_status b90_decode(const void* text, size_t size, void* data, size_t capacity, size_t* written) {
  return api::decode_with(best_decode_kernel(), text, size, data, capacity, written);
}
