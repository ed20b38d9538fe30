// Decoding base-90 group encoded text back into bytes: what the C API needs beyond a kernel's
// decoding job (dispatch/kernel.hpp).
#pragma once

#include <cstddef>

#include "format/format.hpp"

namespace b90 {

// Decodes the `carry` characters (0 to 4) left when the input ends, padded with the digit 0.
// Writes carry - 1 bytes (none for 0 or 1) to `output` and returns that count.
std::size_t decode_final_group(const unsigned char* chars, std::size_t carry,
                               unsigned char* output);

}  // namespace b90
