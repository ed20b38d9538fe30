// Decoding through the C API: argument checks and the decoder's state over a kernel's decoding
// job. A call decodes as far as its room goes and fails only where the room runs out, so room of
// exactly the decoded size needs no count of the digits first.
#include <cstring>

#include "api/api_with_kernel.hpp"
#include "api/arguments.hpp"
#include "decode/decode.hpp"

namespace b90::api {

namespace {

decode_job job_for(b90_decoder& decoder, const unsigned char* text, std::size_t size,
                   unsigned char* out, std::size_t room, path_counts* counts, bool in_place) {
  decode_job job{text, size, out, room, {}, decoder.carry_size, counts, in_place};
  std::memcpy(job.carry, decoder.carry, decoder.carry_size);
  return job;
}

// Takes the job's carry into the decoder once the job has succeeded.
void keep_carry(b90_decoder& decoder, const decode_job& job) {
  decoder.carry_size = static_cast<unsigned char>(job.carry_size);
  std::memcpy(decoder.carry, job.carry, job.carry_size);
}

}  // namespace

b90_status decoder_update_with(const kernel& k, b90_decoder* decoder, const void* text,
                               std::size_t size, void* data, std::size_t capacity,
                               std::size_t* written, path_counts* counts) {
  if (!valid_buffers(text, size, data, capacity, written) || decoder == nullptr ||
      !valid_state(*decoder)) {
    return B90_INVALID_ARGUMENT;
  }
  if (decoder->finished) {
    return B90_FINISHED;
  }
  decode_job job = job_for(*decoder, static_cast<const unsigned char*>(text), size,
                           static_cast<unsigned char*>(data), capacity, counts, false);
  const decode_result result = k.decode(job);
  if (!result.fits) {
    return B90_OUTPUT_TOO_SMALL;
  }
  keep_carry(*decoder, job);
  *written = result.written;
  return B90_OK;
}

b90_status decoder_update_in_place_with(const kernel& k, b90_decoder* decoder, void* buffer,
                                        std::size_t size, std::size_t* written,
                                        path_counts* counts) {
  // The buffer always holds the headroom, so it is never empty.
  if (!valid_buffers(buffer, B90_IN_PLACE_HEADROOM, nullptr, 0, written) || decoder == nullptr ||
      !valid_state(*decoder)) {
    return B90_INVALID_ARGUMENT;
  }
  if (decoder->finished) {
    return B90_FINISHED;
  }
  auto* bytes = static_cast<unsigned char*>(buffer);
  // Every five digits give four bytes, so the bytes of a piece and its carry always fit.
  decode_job job = job_for(*decoder, bytes + B90_IN_PLACE_HEADROOM, size, bytes,
                           B90_IN_PLACE_HEADROOM + size, counts, true);
  *written = k.decode(job).written;
  keep_carry(*decoder, job);
  return B90_OK;
}

b90_status decode_with(const kernel& k, const void* text, std::size_t size, void* data,
                       std::size_t capacity, std::size_t* written, path_counts* counts) {
  if (!valid_buffers(text, size, data, capacity, written)) {
    return B90_INVALID_ARGUMENT;
  }
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  auto* bytes = static_cast<unsigned char*>(data);
  decode_job job = job_for(decoder, static_cast<const unsigned char*>(text), size, bytes, capacity,
                           counts, false);
  const decode_result result = k.decode(job);
  const std::size_t last = job.carry_size < 2 ? 0 : job.carry_size - 1;
  if (!result.fits || capacity - result.written < last) {
    return B90_OUTPUT_TOO_SMALL;
  }
  *written = result.written + decode_final_group(job.carry, job.carry_size, bytes + result.written);
  return B90_OK;
}

}  // namespace b90::api

using namespace b90;

void b90_decoder_init(b90_decoder* decoder) {
  if (decoder != nullptr) {
    *decoder = b90_decoder{};
  }
}

b90_status b90_decoder_update(b90_decoder* decoder, const void* text, size_t size, void* data,
                              size_t capacity, size_t* written) {
  return api::decoder_update_with(best_kernel(), decoder, text, size, data, capacity, written);
}

b90_status b90_decoder_update_in_place(b90_decoder* decoder, void* buffer, size_t size,
                                       size_t* written) {
  return api::decoder_update_in_place_with(best_kernel(), decoder, buffer, size, written);
}

b90_status b90_decoder_finish(b90_decoder* decoder, void* data, size_t capacity, size_t* written) {
  if (written == nullptr || decoder == nullptr || (data == nullptr && capacity != 0)) {
    return B90_INVALID_ARGUMENT;
  }
  if (!api::valid_state(*decoder)) {
    *written = 0;
    return B90_INVALID_ARGUMENT;
  }
  *written = 0;
  if (decoder->finished) {
    return B90_FINISHED;
  }
  const std::size_t carry = decoder->carry_size;
  if (capacity < (carry < 2 ? 0 : carry - 1)) {
    return B90_OUTPUT_TOO_SMALL;
  }
  *written = decode_final_group(decoder->carry, carry, static_cast<unsigned char*>(data));
  decoder->carry_size = 0;
  decoder->finished = 1;
  return B90_OK;
}

b90_status b90_decode(const void* text, size_t size, void* data, size_t capacity, size_t* written) {
  return api::decode_with(best_kernel(), text, size, data, capacity, written);
}
