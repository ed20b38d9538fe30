// The C API's calls with the kernel named, so every kernel can be tested through them; the
// exported calls pass the best kernel for this CPU.
#pragma once

#include <b90.h>

#include "decode/decode.hpp"
#include "encode/encode.hpp"

namespace b90::api {

b90_status decode_with(const decode_kernel& kernel, const void* text, std::size_t size, void* data,
                       std::size_t capacity, std::size_t* written);
b90_status decoder_update_with(const decode_kernel& kernel, b90_decoder* decoder, const void* text,
                               std::size_t size, void* data, std::size_t capacity,
                               std::size_t* written);
b90_status decoder_update_in_place_with(const decode_kernel& kernel, b90_decoder* decoder,
                                        void* buffer, std::size_t size, std::size_t* written);

b90_status encode_with(const encode_kernel& kernel, const void* data, std::size_t size,
                       std::size_t line_length, void* text, std::size_t capacity,
                       std::size_t* written);
b90_status encoder_update_with(const encode_kernel& kernel, b90_encoder* encoder, const void* data,
                               std::size_t size, void* text, std::size_t capacity,
                               std::size_t* written);

}  // namespace b90::api
