// What every kernel's entries share, on every architecture.
#pragma once

// A kernel's entry is `flatten`, so that the loops of lib/generic/ and the block type's steps
// it calls are compiled into it, for its instruction set.
#define B90_KERNEL_ENTRY __attribute__((flatten))

namespace b90::cpu {

// `value`, out of the optimiser's sight: on x86 a vector multiply by a constant it knows becomes
// shifts and adds, where one whole-vector multiply costs less.
template <class Integer>
inline Integer hidden(Integer value) {
  __asm__("" : "+r"(value));
  return value;
}

// For the kernels every CPU of their architecture runs, and the scalar reference.
inline bool always() {
  return true;
}

}  // namespace b90::cpu
