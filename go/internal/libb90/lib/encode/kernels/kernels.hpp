// The kernels behind encode_kernel.
#pragma once

#include "encode/encode.hpp"

namespace b90::encode_kernels {

// Declares the scalar group encoder and the kernel records that the encoder's list names, the
// vector ones only under their architecture's macro.
void encode_groups_scalar(const unsigned char* bytes, std::size_t groups, unsigned char* chars);

extern const encode_kernel SCALAR;
#ifdef B90_X86_KERNELS
extern const encode_kernel SSE41;
extern const encode_kernel AVX2;
#endif
#ifdef B90_ARM_KERNELS
extern const encode_kernel NEON;
#endif
#ifdef B90_WASM_KERNELS
extern const encode_kernel SIMD128;
#endif

}  // namespace b90::encode_kernels
