// What the vector kernels share: the instruction sets their functions are compiled for, the tests
// of whether this CPU runs them, and the support test of kernels that every CPU of their
// architecture runs.
#pragma once

// Each x86 kernel function carries the instruction set it needs, so that a build for baseline
// x86-64 runs everywhere and picks a kernel at run time. A kernel's entry is also `flatten`,
// so that the shared loops and the per-set steps it calls are compiled into it, for its set.
#define B90_TARGET_SSE41 __attribute__((target("sse4.1,popcnt")))
#define B90_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
#define B90_KERNEL_ENTRY __attribute__((flatten))

namespace b90::cpu {

// `value`, out of the optimiser's sight: on x86 a vector multiply by a constant it knows becomes
// shifts and adds, where one whole-vector multiply costs less.
template <class Integer>
inline Integer hidden(Integer value) {
  __asm__("" : "+r"(value));
  return value;
}

// For NEON on aarch64 and for the scalar reference.
inline bool always() {
  return true;
}

#if defined(__x86_64__) || defined(_M_X64)
// Whether this CPU runs what B90_TARGET_SSE41 and B90_TARGET_AVX2 compile for.
inline bool has_sse41() {
  return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
}

inline bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif

}  // namespace b90::cpu
