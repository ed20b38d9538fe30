// The AVX2 kernel: its block type through the loops every vector kernel runs, and the x86
// encoder at 32 bytes a step.
#include "dispatch/entry.hpp"
#include "generic/check.hpp"
#include "generic/decode.hpp"
#include "generic/groups.hpp"
#include "x86/avx2.hpp"
#include "x86/encode_lanes.hpp"
#include "x86/kernels.hpp"

namespace b90::x86 {

namespace {

// The short way a function of its own, so that the long way's loops are laid out as they are
// without it.
B90_TARGET_AVX2 B90_KERNEL_ENTRY __attribute__((noinline)) decode_result decode_short(
    decode_job& job) {
  return generic::decode_short<avx2>(job);
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY decode_result decode(decode_job& job) {
  return generic::goes_short<avx2>(job.text, job.size, job.counts)
             ? decode_short(job)
             : generic::decode_long<avx2>(job);
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY std::size_t check(check_job& job) {
  return job.decoder == nullptr ? generic::check<avx2, false>(job)
                                : generic::check<avx2, true>(job);
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes,
                                                          std::size_t size) {
  return generic::count_digits<avx2>(bytes, size);
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY void encode_groups(const unsigned char* bytes, std::size_t groups,
                                                    unsigned char* chars) {
  encode_lanes<32>(bytes, groups, chars);
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY void encode_lines(const unsigned char* bytes, std::size_t stages,
                                                   unsigned char* text) {
  encode_lines_lanes<32>(bytes, stages, text);
}

}  // namespace

const kernel AVX2{"avx2", has_avx2,     !avx2::PACKS_ANY_MASK, decode,
                  check,  count_digits, encode_groups,         encode_lines};

}  // namespace b90::x86
