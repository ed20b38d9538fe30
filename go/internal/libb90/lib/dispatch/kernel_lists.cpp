// The kernels of this build for each step, the scalar reference first, and the choice among
// them: one list of instruction sets for the decoder, the encoder and the check alike.
#include <atomic>

#include "check/kernels/kernels.hpp"
#include "decode/kernels/kernels.hpp"
#include "dispatch/last_supported.hpp"
#include "encode/kernels/kernels.hpp"

#if defined(__wasm__)
// Builds one list of kernels each for decoding, encoding and the check, all from the same
// instruction sets, fixed at compile time. A best_ call goes to its list's own atomic pointer: the
// first call fills it through chosen_once, and later calls read it back. The three choices are
// therefore made separately, each when first needed.
char b90_kernel_request[16] = {};
#endif

namespace b90 {

namespace {

// The kernels are template arguments, so each list is a distinct type with its own `chosen`.
template <class Kernel, const Kernel&... Kernels>
struct kernel_list {
  static constexpr const Kernel* ALL[] = {&Kernels...};

  static const Kernel& best() {
    static std::atomic<const Kernel*> chosen{nullptr};
    return chosen_once(chosen, std::span<const Kernel* const>(ALL));
  }
};

#if defined(B90_X86_KERNELS)
// The order decides the choice: last_supported keeps the last entry the CPU runs, so a CPU with
// SSE4.1 but no AVX2 gets SSE41, and a faster kernel must come later.
#define B90_KERNELS_OF(set) set::SCALAR, set::SSE41, set::AVX2
#elif defined(B90_ARM_KERNELS)
#define B90_KERNELS_OF(set) set::SCALAR, set::NEON
#elif defined(B90_WASM_KERNELS)
#define B90_KERNELS_OF(set) set::SCALAR, set::SIMD128
#else
#define B90_KERNELS_OF(set) set::SCALAR
#endif

using decode_list = kernel_list<decode_kernel, B90_KERNELS_OF(decode_kernels)>;
using encode_list = kernel_list<encode_kernel, B90_KERNELS_OF(encode_kernels)>;
using check_list = kernel_list<check_kernel, B90_KERNELS_OF(check_kernels)>;

#undef B90_KERNELS_OF

}  // namespace

// May include kernels this CPU cannot run, so test is_supported before calling one.
std::span<const decode_kernel* const> all_decode_kernels() {
  return decode_list::ALL;
}
const decode_kernel& scalar_decode_kernel() {
  return decode_kernels::SCALAR;
}
const decode_kernel& best_decode_kernel() {
  return decode_list::best();
}

std::span<const encode_kernel* const> all_encode_kernels() {
  return encode_list::ALL;
}
const encode_kernel& scalar_encode_kernel() {
  return encode_kernels::SCALAR;
}
const encode_kernel& best_encode_kernel() {
  return encode_list::best();
}

std::span<const check_kernel* const> all_check_kernels() {
  return check_list::ALL;
}
const check_kernel& scalar_check_kernel() {
  return check_kernels::SCALAR;
}
const check_kernel& best_check_kernel() {
  return check_list::best();
}

}  // namespace b90
