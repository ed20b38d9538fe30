// The codec driven the way a caller of the library drives it, with the kernel named: whole or
// in pieces, through the streaming calls or chunk by chunk.
#pragma once

#include <b90.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "decode/decode.hpp"
#include "encode/encode.hpp"

namespace b90::support {

// b90encode's line length.
inline constexpr std::size_t ENCODER_LINE_LENGTH = B90_LINE_LENGTH;

// Decodes `text` with a streaming decoder, in pieces of the sizes in `pieces`, taken in turn
// and again from the first (0: all that is left). Every call gets just the most it may write,
// in a buffer that ends at a guard page.
std::string decode_text(std::string_view text, const decode_kernel& kernel,
                        std::span<const std::size_t> pieces);

// The same with b90_decoder_update_in_place, each piece at the end of a buffer that ends at a
// guard page, behind the headroom.
std::string decode_text_in_place(std::string_view text, const decode_kernel& kernel,
                                 std::span<const std::size_t> pieces);

// Encodes `data` into its text with a streaming encoder the same way.
std::string encode_text(std::string_view data, const encode_kernel& kernel, std::size_t line_length,
                        std::span<const std::size_t> pieces);

// The same in pieces of one size (0: in one update).
inline std::string decode_text(std::string_view text,
                               const decode_kernel& kernel = best_decode_kernel(),
                               std::size_t piece = 0) {
  return decode_text(text, kernel, std::span(&piece, 1));
}

inline std::string encode_text(std::string_view data,
                               const encode_kernel& kernel = best_encode_kernel(),
                               std::size_t line_length = ENCODER_LINE_LENGTH,
                               std::size_t piece = 0) {
  return encode_text(data, kernel, line_length, std::span(&piece, 1));
}

// Drives decode_chunk directly with reads of the sizes in `read_sizes`, taken in turn and
// again from the first, each cut to the room left in the chunk.
std::string decode_in_reads(std::string_view text, const decode_kernel& kernel,
                            std::span<const std::size_t> read_sizes);

inline std::string decode_in_reads(std::string_view text, const decode_kernel& kernel,
                                   std::size_t read_size) {
  return decode_in_reads(text, kernel, std::span(&read_size, 1));
}

}  // namespace b90::support
