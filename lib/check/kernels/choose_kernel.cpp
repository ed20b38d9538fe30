/*
 * Lists the check kernels built for this platform and picks, on the first call, the last one the
 * CPU supports.
 */
#include <atomic>

#include "check/kernels/kernels.hpp"
#include "dispatch/last_supported.hpp"

namespace b90 {

namespace {

// Order matters: chosen_once takes the last supported entry, so a faster kernel goes below the
// slower ones.
const check_kernel* const KERNELS[] = {
    &check_kernels::SCALAR,
#ifdef B90_X86_KERNELS
    &check_kernels::SSE41,
    &check_kernels::AVX2,
#endif
#ifdef B90_ARM_KERNELS
    &check_kernels::NEON,
#endif
};

}  // namespace

std::span<const check_kernel* const> all_check_kernels() {
  return KERNELS;
}

const check_kernel& scalar_check_kernel() {
  return check_kernels::SCALAR;
}

const check_kernel& best_check_kernel() {
  static std::atomic<const check_kernel*> chosen{nullptr};
  return chosen_once(chosen, all_check_kernels());
}

}  // namespace b90
