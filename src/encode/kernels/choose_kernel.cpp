#include <atomic>

#include "dispatch/last_supported.hpp"
#include "encode/kernels/kernels.hpp"

namespace b90 {

namespace {

const encode_kernel* const KERNELS[] = {
    &encode_kernels::SCALAR,
#ifdef B90_X86_KERNELS
    &encode_kernels::AVX2,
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
  // Constant-initialised, so no guard and no C++ runtime is needed; threads that race on the
  // first call all choose the same kernel.
  static std::atomic<const encode_kernel*> chosen{nullptr};
  const encode_kernel* kernel = chosen.load(std::memory_order_relaxed);
  if (kernel == nullptr) {
    kernel = &last_supported(all_encode_kernels());
    chosen.store(kernel, std::memory_order_relaxed);
  }
  return *kernel;
}

}  // namespace b90
