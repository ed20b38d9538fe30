// The kernels behind check_kernel, and the scalar steps they hand their tails to.
#pragma once

#include <cstddef>

#include "check/checker.hpp"

namespace b90::check_kernels {

// Gathers the digits and summarises bytes[begin, end), adding to what `summary` says of
// bytes[0, begin), whose digits are already in `digits`.
text_summary scan_scalar(const unsigned char* bytes, std::size_t begin, std::size_t end,
                         unsigned char* digits, text_summary summary);
bool any_overflow_scalar(const unsigned char* chars, std::size_t groups);
bool decode_and_find_overflow_scalar(const unsigned char* chars, std::size_t groups,
                                     unsigned char* output);
std::size_t count_digits_scalar(const unsigned char* bytes, std::size_t size);

extern const check_kernel SCALAR;
#ifdef B90_X86_KERNELS
extern const check_kernel SSE41;
extern const check_kernel AVX2;
#endif
#ifdef B90_ARM_KERNELS
extern const check_kernel NEON;
#endif
#ifdef B90_WASM_KERNELS
extern const check_kernel SIMD128;
#endif

}  // namespace b90::check_kernels
