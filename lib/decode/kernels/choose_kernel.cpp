/*
 * Lists the decode kernels built for this platform and hands out the whole list, the scalar one,
 * or the best for this CPU, which is worked out on the first call and remembered.
 */
#include <atomic>

#include "decode/kernels/kernels.hpp"
#include "dispatch/last_supported.hpp"

namespace b90 {

namespace {

// A new kernel goes after the slower ones, as the last supported entry wins.
const decode_kernel* const KERNELS[] = {
    &decode_kernels::SCALAR,
#ifdef B90_X86_KERNELS
    &decode_kernels::SSE41,
    &decode_kernels::AVX2,
#endif
#ifdef B90_ARM_KERNELS
    &decode_kernels::NEON,
#endif
};

}  // namespace

std::span<const decode_kernel* const> all_decode_kernels() {
  return KERNELS;
}

const decode_kernel& scalar_decode_kernel() {
  return decode_kernels::SCALAR;
}

const decode_kernel& best_decode_kernel() {
  static std::atomic<const decode_kernel*> chosen{nullptr};
  return chosen_once(chosen, all_decode_kernels());
}

}  // namespace b90
