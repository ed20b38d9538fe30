// Picking a kernel from the CPU's features: the lists run slowest first, the reference leading.
#pragma once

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

}  // namespace b90
