// The SIMD128 kernel: its block type through the loops every vector kernel runs, and the SIMD128
// encoder.
#include "dispatch/entry.hpp"
#include "generic/check.hpp"
#include "generic/decode.hpp"
#include "generic/groups.hpp"
#include "wasm/kernels.hpp"
#include "wasm/simd128.hpp"
#include "wasm/simd128_encode.hpp"

namespace b90::wasm {

namespace {

// The short way a function of its own, so that the long way's loops are laid out as they are
// without it.
B90_KERNEL_ENTRY __attribute__((noinline)) decode_result decode_short(decode_job& job) {
  return generic::decode_short<simd128>(job);
}

B90_KERNEL_ENTRY decode_result decode(decode_job& job) {
  return generic::goes_short<simd128>(job.text, job.size, job.counts)
             ? decode_short(job)
             : generic::decode_long<simd128>(job);
}

B90_KERNEL_ENTRY std::size_t check(check_job& job) {
  return job.decoder == nullptr ? generic::check<simd128, false>(job)
                                : generic::check<simd128, true>(job);
}

B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes, std::size_t size) {
  return generic::count_digits<simd128>(bytes, size);
}

}  // namespace

const kernel SIMD128{"simd128",     cpu::always, !simd128::PACKS_ANY_MASK,
                     decode,        check,       count_digits,
                     encode_groups, encode_lines};

}  // namespace b90::wasm
