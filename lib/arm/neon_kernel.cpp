// The NEON kernel: its block type through the loops every vector kernel runs, and the NEON
// encoder.
#include "arm/kernels.hpp"
#include "arm/neon.hpp"
#include "arm/neon_encode.hpp"
#include "dispatch/entry.hpp"
#include "generic/check.hpp"
#include "generic/decode.hpp"
#include "generic/groups.hpp"

namespace b90::arm {

namespace {

// The short way a function of its own, so that the long way's loops are laid out as they are
// without it.
B90_KERNEL_ENTRY __attribute__((noinline)) decode_result decode_short(decode_job& job) {
  return generic::decode_short<neon>(job);
}

B90_KERNEL_ENTRY decode_result decode(decode_job& job) {
  return generic::goes_short<neon>(job.text, job.size, job.counts)
             ? decode_short(job)
             : generic::decode_long<neon>(job);
}

B90_KERNEL_ENTRY std::size_t check(check_job& job) {
  return job.decoder == nullptr ? generic::check<neon, false>(job)
                                : generic::check<neon, true>(job);
}

B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes, std::size_t size) {
  return generic::count_digits<neon>(bytes, size);
}

}  // namespace

const kernel NEON{"neon", cpu::always,  !neon::PACKS_ANY_MASK, decode,
                  check,  count_digits, encode_groups,         nullptr};

}  // namespace b90::arm
