// The x86 instruction sets the kernels are compiled for, and whether this CPU runs them. Each
// kernel function carries its set in a target attribute, so that a build for baseline x86-64
// runs everywhere and picks a kernel at run time.
#pragma once

#include <cpuid.h>

#define B90_TARGET_SSE41 __attribute__((target("sse4.1,popcnt")))
#define B90_TARGET_AVX2 __attribute__((target("avx2,popcnt")))
// AVX-512 F, BW and VL, VBMI (vpermb, vpermt2b) and VBMI2 (vpcompressb): every CPU with VBMI2 has
// the rest; BMI1 and BMI2 for the masks of a vector's first bytes.
#define B90_TARGET_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,popcnt,bmi,bmi2")))

namespace b90::x86 {

// Whether this CPU runs what B90_TARGET_SSE41 and B90_TARGET_AVX2 compile for.
inline bool has_sse41() {
  return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
}

inline bool has_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

// Whether this CPU runs what B90_TARGET_AVX512 compiles for, and the operating system saves the
// state it uses: without the opmask and 512-bit register state enabled in XCR0, the instructions
// fault even on a CPU that has them.
inline bool has_avx512() {
  // CPUID leaf 1, ECX: POPCNT, and OSXSAVE (XGETBV may be used).
  constexpr unsigned LEAF1_ECX = 1u << 23 | 1u << 27;
  // Leaf 7, subleaf 0: EBX BMI1, BMI2, AVX512F, AVX512BW, AVX512VL; ECX AVX512VBMI, AVX512VBMI2.
  constexpr unsigned LEAF7_EBX = 1u << 3 | 1u << 8 | 1u << 16 | 1u << 30 | 1u << 31;
  constexpr unsigned LEAF7_ECX = 1u << 1 | 1u << 6;
  // XCR0: SSE, AVX, opmask, the upper halves of ZMM0-15, ZMM16-31.
  constexpr unsigned STATE = 1u << 1 | 1u << 2 | 1u << 5 | 1u << 6 | 1u << 7;
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & LEAF1_ECX) != LEAF1_ECX) {
    return false;
  }
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & LEAF7_EBX) != LEAF7_EBX ||
      (ecx & LEAF7_ECX) != LEAF7_ECX) {
    return false;
  }
  unsigned xcr0 = 0;
  unsigned xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  return (xcr0 & STATE) == STATE;
}

}  // namespace b90::x86
