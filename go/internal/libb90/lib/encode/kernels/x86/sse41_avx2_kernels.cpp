// The SSE4.1 and AVX2 encoders: one loop, compiled for each set at its vector width.
#include "dispatch/cpu_features.hpp"
#include "encode/kernels/kernels.hpp"
#include "encode/kernels/x86/encode_lanes.hpp"

namespace b90::encode_kernels {

namespace {

// Four groups a step, for CPUs without AVX2.
B90_TARGET_SSE41 B90_KERNEL_ENTRY void encode_sse41(const unsigned char* bytes, std::size_t groups,
                                                    unsigned char* chars) {
  encode_lanes<16>(bytes, groups, chars);
}

// Eight groups a step.
B90_TARGET_AVX2 B90_KERNEL_ENTRY void encode_avx2(const unsigned char* bytes, std::size_t groups,
                                                  unsigned char* chars) {
  encode_lanes<32>(bytes, groups, chars);
}

B90_TARGET_SSE41 B90_KERNEL_ENTRY void encode_lines_sse41(const unsigned char* bytes,
                                                          std::size_t stages, unsigned char* text) {
  encode_lines_lanes<16>(bytes, stages, text);
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY void encode_lines_avx2(const unsigned char* bytes,
                                                        std::size_t stages, unsigned char* text) {
  encode_lines_lanes<32>(bytes, stages, text);
}

}  // namespace

const encode_kernel SSE41{"sse4.1", cpu::has_sse41, encode_sse41, encode_lines_sse41};
const encode_kernel AVX2{"avx2", cpu::has_avx2, encode_avx2, encode_lines_avx2};

}  // namespace b90::encode_kernels
