// The kernels of this build, the scalar reference first, and the choice among them.
#include <atomic>

#include "dispatch/kernel.hpp"
#include "dispatch/last_supported.hpp"
#include "scalar/kernels.hpp"
#if defined(B90_X86_KERNELS)
#include "x86/kernels.hpp"
#elif defined(B90_ARM_KERNELS)
#include "arm/kernels.hpp"
#elif defined(B90_WASM_KERNELS)
#include "wasm/kernels.hpp"
#endif

#if defined(__wasm__)
char b90_kernel_request[16] = {};
#endif

namespace b90 {

namespace {

// Slowest first: the last this CPU runs is the fastest.
constexpr const kernel* ALL[] = {
    &scalar::SCALAR,
#if defined(B90_X86_KERNELS)
    &x86::SSE41,
    &x86::AVX2,
    &x86::AVX512,
#elif defined(B90_ARM_KERNELS)
    &arm::NEON,
#elif defined(B90_WASM_KERNELS)
    &wasm::SIMD128,
#endif
};

}  // namespace

std::span<const kernel* const> all_kernels() {
  return ALL;
}

const kernel& scalar_kernel() {
  return scalar::SCALAR;
}

const kernel& best_kernel() {
  static std::atomic<const kernel*> chosen{nullptr};
  return chosen_once(chosen, std::span<const kernel* const>(ALL));
}

}  // namespace b90
