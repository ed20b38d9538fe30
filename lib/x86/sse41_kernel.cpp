// The SSE4.1 kernel: its block type through the loops every vector kernel runs, and the x86
// encoder at 16 bytes a step, for CPUs without AVX2.
#include "dispatch/entry.hpp"
#include "generic/check.hpp"
#include "generic/decode.hpp"
#include "generic/groups.hpp"
#include "x86/encode_lanes.hpp"
#include "x86/kernels.hpp"
#include "x86/sse41.hpp"

namespace b90::x86 {

namespace {

// The short way a function of its own, so that the long way's loops are laid out as they are
// without it.
B90_TARGET_SSE41 B90_KERNEL_ENTRY __attribute__((noinline)) decode_result decode_short(
    decode_job& job) {
  return generic::decode_short<sse41>(job);
}

B90_TARGET_SSE41 B90_KERNEL_ENTRY decode_result decode(decode_job& job) {
  return generic::goes_short<sse41>(job.text, job.size, job.counts)
             ? decode_short(job)
             : generic::decode_long<sse41>(job);
}

B90_TARGET_SSE41 B90_KERNEL_ENTRY std::size_t check(check_job& job) {
  return job.decoder == nullptr ? generic::check<sse41, false>(job)
                                : generic::check<sse41, true>(job);
}

B90_TARGET_SSE41 B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes,
                                                           std::size_t size) {
  return generic::count_digits<sse41>(bytes, size);
}

B90_TARGET_SSE41 B90_KERNEL_ENTRY void encode_groups(const unsigned char* bytes, std::size_t groups,
                                                     unsigned char* chars) {
  encode_lanes<16>(bytes, groups, chars);
}

B90_TARGET_SSE41 B90_KERNEL_ENTRY void encode_lines(const unsigned char* bytes, std::size_t stages,
                                                    unsigned char* text) {
  encode_lines_lanes<16>(bytes, stages, text);
}

}  // namespace

const kernel SSE41{"sse4.1", has_sse41,    !sse41::PACKS_ANY_MASK, decode,
                   check,    count_digits, encode_groups,          encode_lines};

}  // namespace b90::x86
