// The kernels behind decode_kernel, and the scalar steps they hand their tails to.
#pragma once

#include <cstddef>

#include "decode/decode.hpp"

namespace b90::decode_kernels {

// Moves the digits of from[read, end) to to[write, ...), given write <= read; returns the new
// write. `to` is `from`, in place, or a buffer apart from it.
std::size_t compact_scalar(const unsigned char* from, unsigned char* to, std::size_t write,
                           std::size_t read, std::size_t end);
void decode_groups_scalar(const unsigned char* chars, std::size_t groups, unsigned char* output);

extern const decode_kernel SCALAR;
#ifdef B90_X86_KERNELS
extern const decode_kernel SSE41;
extern const decode_kernel AVX2;
#endif
#ifdef B90_ARM_KERNELS
extern const decode_kernel NEON;
#endif
#ifdef B90_WASM_KERNELS
extern const decode_kernel SIMD128;
#endif

}  // namespace b90::decode_kernels
