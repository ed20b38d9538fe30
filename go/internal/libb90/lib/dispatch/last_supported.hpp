// Picking a kernel from the CPU's features: the lists run slowest first, the reference leading.
// The environment variable B90_KERNEL may name the kernel to run instead, so that every test
// can run on every kernel the machine has.
#pragma once

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <span>

#if defined(__wasm__)
// WebAssembly has no environment: the host writes what B90_KERNEL holds here, NUL-terminated,
// before its first call into the module.
extern "C" char b90_kernel_request[16];
#endif

namespace b90 {

// The kernel B90_KERNEL asks for.
inline const char* requested_kernel() {
#if defined(__wasm__)
  const char* name = b90_kernel_request;
#else
  const char* name = std::getenv("B90_KERNEL");
#endif
  return name != nullptr && *name != '\0' ? name : nullptr;
}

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

// The kernel of the list called `name` that this CPU runs; null if there is none.
template <class Kernel>
const Kernel* supported_kernel_named(std::span<const Kernel* const> kernels, const char* name) {
  for (const Kernel* kernel : kernels) {
    if (std::strcmp(kernel->name, name) == 0 && kernel->is_supported()) {
      return kernel;
    }
  }
  return nullptr;
}

// The kernel `requested` names if this CPU runs it, else last_supported: the programs refuse a
// name the library cannot follow (b90_kernel), so that no run silently uses another kernel.
template <class Kernel>
const Kernel& chosen_kernel(std::span<const Kernel* const> kernels, const char* requested) {
  const Kernel* named = requested == nullptr ? nullptr : supported_kernel_named(kernels, requested);
  return named != nullptr ? *named : last_supported(kernels);
}

// chosen_kernel for B90_KERNEL, worked out on the first call and kept in `chosen`. A
// constant-initialised atomic needs no guard and no C++ runtime; threads that race on the first
// call all choose the same kernel.
template <class Kernel>
const Kernel& chosen_once(std::atomic<const Kernel*>& chosen,
                          std::span<const Kernel* const> kernels) {
  const Kernel* kernel = chosen.load(std::memory_order_relaxed);
  if (kernel == nullptr) {
    kernel = &chosen_kernel(kernels, requested_kernel());
    chosen.store(kernel, std::memory_order_relaxed);
  }
  return *kernel;
}

}  // namespace b90
