// The C API's calls with the kernel named, so every kernel can be tested through them, and the
// paths they took counted; the exported calls pass the best kernel for this CPU.
#pragma once

#include <b90.h>

#include "dispatch/kernel.hpp"

namespace b90::api {

b90_status decode_with(const kernel& k, const void* text, std::size_t size, void* data,
                       std::size_t capacity, std::size_t* written, path_counts* counts = nullptr);
b90_status decoder_update_with(const kernel& k, b90_decoder* decoder, const void* text,
                               std::size_t size, void* data, std::size_t capacity,
                               std::size_t* written, path_counts* counts = nullptr);
b90_status decoder_update_in_place_with(const kernel& k, b90_decoder* decoder, void* buffer,
                                        std::size_t size, std::size_t* written,
                                        path_counts* counts = nullptr);

b90_status encode_with(const kernel& k, const void* data, std::size_t size, std::size_t line_length,
                       void* text, std::size_t capacity, std::size_t* written);
b90_status encoder_update_with(const kernel& k, b90_encoder* encoder, const void* data,
                               std::size_t size, void* text, std::size_t capacity,
                               std::size_t* written);

// The check of the next piece of text on `checker`, and strict decoding in place of `buffer`,
// B90_IN_PLACE_HEADROOM bytes and then `size` of text; without argument checks.
void checker_update_with(const kernel& k, b90_checker& checker, const unsigned char* text,
                         std::size_t size, path_counts* counts = nullptr);
std::size_t update_in_place_checked_with(const kernel& k, b90_decoder& decoder,
                                         b90_checker& checker, unsigned char* buffer,
                                         std::size_t size, path_counts* counts = nullptr);

}  // namespace b90::api
