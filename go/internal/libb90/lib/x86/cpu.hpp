// The x86 instruction sets the kernels are compiled for, and whether this CPU runs them. Each
// kernel function carries its set in a target attribute, so that a build for baseline x86-64
// runs everywhere and picks a kernel at run time.
#pragma once

#define B90_TARGET_SSE41 __attribute__((target("sse4.1,popcnt")))
#define B90_TARGET_AVX2 __attribute__((target("avx2,popcnt")))

namespace b90::x86 {

// Whether this CPU runs what B90_TARGET_SSE41 and B90_TARGET_AVX2 compile for.
inline bool has_sse41() {
  return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
}

inline bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

}  // namespace b90::x86
