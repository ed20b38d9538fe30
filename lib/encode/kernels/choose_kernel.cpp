/*
 * Lists the encode kernels built for the target and hands out the list, its scalar entry, or one
 * picked through an atomic pointer kept between calls.
 */
#include <atomic>

#include "dispatch/last_supported.hpp"
#include "encode/kernels/kernels.hpp"

namespace b90 {

namespace {

// SCALAR stands outside the #ifdefs, so the list is never empty.
const encode_kernel* const KERNELS[] = {
    &encode_kernels::SCALAR,
#ifdef B90_X86_KERNELS
    &encode_kernels::SSE41,
    &encode_kernels::AVX2,
#endif
#ifdef B90_ARM_KERNELS
    &encode_kernels::NEON,
#endif
};

}  // namespace

std::span<const encode_kernel* const> all_encode_kernels() {
  return KERNELS;
}

const encode_kernel& scalar_encode_kernel() {
  return encode_kernels::SCALAR;
}

const encode_kernel& best_encode_kernel() {
  // Constant-initialized: null before any thread can get here.
  static std::atomic<const encode_kernel*> chosen{nullptr};
  return chosen_once(chosen, all_encode_kernels());
}

}  // namespace b90
