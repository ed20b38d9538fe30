// The AVX-512 kernel: its block type through the loops every vector kernel runs, packing every
// block by vpcompressb whatever its layout, and its own encoder.
// GCC before 13 warns that its own AVX-512 intrinsics read the undefined vectors they start
// from: before any header, so that the intrinsics' header is read under it.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "dispatch/entry.hpp"
#include "generic/check.hpp"
#include "generic/decode.hpp"
#include "generic/groups.hpp"
#include "x86/avx512.hpp"
#include "x86/avx512_encode.hpp"
#include "x86/kernels.hpp"

namespace b90::x86 {

namespace {

// The short way a function of its own, so that the long way's loops are laid out as they are
// without it.
B90_TARGET_AVX512 B90_KERNEL_ENTRY __attribute__((noinline)) decode_result decode_short(
    decode_job& job) {
  return generic::decode_short<avx512>(job);
}

B90_TARGET_AVX512 B90_KERNEL_ENTRY decode_result decode(decode_job& job) {
  return generic::goes_short<avx512>(job.text, job.size, job.counts)
             ? decode_short(job)
             : generic::decode_long<avx512>(job);
}

B90_TARGET_AVX512 B90_KERNEL_ENTRY std::size_t check(check_job& job) {
  return job.decoder == nullptr ? generic::check<avx512, false>(job)
                                : generic::check<avx512, true>(job);
}

B90_TARGET_AVX512 B90_KERNEL_ENTRY std::size_t count_digits(const unsigned char* bytes,
                                                            std::size_t size) {
  return generic::count_digits<avx512>(bytes, size);
}

B90_TARGET_AVX512 B90_KERNEL_ENTRY void encode_groups(const unsigned char* bytes,
                                                      std::size_t groups, unsigned char* chars) {
  avx512_encode::encode_groups(bytes, groups, chars);
}

B90_TARGET_AVX512 B90_KERNEL_ENTRY void encode_lines(const unsigned char* bytes, std::size_t stages,
                                                     unsigned char* text) {
  avx512_encode::encode_lines(bytes, stages, text);
}

}  // namespace

// It packs any mask at one cost, so it plans only the lines it takes in whole stages.
const kernel AVX512{"avx512", has_avx512,   true,          decode,
                    check,    count_digits, encode_groups, encode_lines};

}  // namespace b90::x86
