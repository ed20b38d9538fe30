// Picking a kernel from the CPU's features: the lists run slowest first, the reference leading.
#pragma once

#include <atomic>
#include <span>

namespace b90 {

template <class Kernel>
const Kernel& last_supported(std::span<const Kernel* const> kernels) {
  const Kernel* best = kernels.front();
  for (const Kernel* kernel : kernels) {
    if (kernel->is_supported()) {
      best = kernel;
    }
  }
  return *best;
}

// last_supported, worked out on the first call and kept in `chosen`. A constant-initialised
// atomic needs no guard and no C++ runtime; threads that race on the first call all choose the
// same kernel.
template <class Kernel>
const Kernel& chosen_once(std::atomic<const Kernel*>& chosen,
                          std::span<const Kernel* const> kernels) {
  const Kernel* kernel = chosen.load(std::memory_order_relaxed);
  if (kernel == nullptr) {
    kernel = &last_supported(kernels);
    chosen.store(kernel, std::memory_order_relaxed);
  }
  return *kernel;
}

}  // namespace b90
