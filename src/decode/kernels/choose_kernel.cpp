/*
 * Holds the table of decode kernels in this build and picks the last one the CPU supports, with
 * the scalar kernel as fallback.
 */
#include "decode/kernels/kernels.hpp"

namespace b90 {

namespace {

// Slowest first, so the last supported one is the best.
const decode_kernel* const KERNELS[] = {
    &kernels::SCALAR,
#ifdef B90_X86_KERNELS
    &kernels::SSE41,
    &kernels::AVX2,
#endif
};

const decode_kernel& choose_kernel() {
  const decode_kernel* best = &kernels::SCALAR;
  for (const decode_kernel* kernel : KERNELS) {
    if (kernel->is_supported()) {
      best = kernel;
    }
  }
  return *best;
}

}  // namespace

std::span<const decode_kernel* const> all_kernels() {
  return KERNELS;
}

const decode_kernel& scalar_kernel() {
  return kernels::SCALAR;
}

const decode_kernel& best_kernel() {
  // A local static is initialised once, even when threads race on the first call.
  static const decode_kernel& chosen = choose_kernel();
  return chosen;
}

}  // namespace b90
