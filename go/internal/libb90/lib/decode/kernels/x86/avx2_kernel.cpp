// 32 bytes a step.
#include <immintrin.h>

#include "decode/kernels/compact_blocks.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/x86/digit_packing.hpp"
#include "decode/kernels/x86/group_parts.hpp"
#include "decode/kernels/x86/line_stages.hpp"
#include "dispatch/cpu_features.hpp"

namespace b90::decode_kernels {

namespace {

struct avx2_blocks {
  static constexpr std::size_t SIZE = 32;

  B90_TARGET_AVX2 static __m256i load(const unsigned char* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  }

  // The mask has a bit for each of the 32 bytes, so all digits means all bits set, which is -1 as
  // an int.
  B90_TARGET_AVX2 static bool all_significant(const unsigned char* bytes) {
    return _mm256_movemask_epi8(_mm256_and_si256(x86::significant_bytes(load(bytes)),
                                                 x86::significant_bytes(load(bytes + SIZE)))) == -1;
  }

  // left_pack_32 takes one bit per byte, not a byte mask, and picks its path by them: a full block
  // is stored whole, one skipped byte is closed up by a shift, and other blocks go through the
  // table in 16-byte halves.
  B90_TARGET_AVX2 static std::size_t pack(const unsigned char* bytes, unsigned char* out) {
    const __m256i block = load(bytes);
    return x86::left_pack_32(
        block, static_cast<std::uint32_t>(_mm256_movemask_epi8(x86::significant_bytes(block))),
        out);
  }

  // A zero mask must give SIZE, and the bit scan is undefined for zero, so first_set_bit tests for
  // it first.
  B90_TARGET_AVX2 static std::size_t first_line_feed(const unsigned char* bytes) {
    const __m256i feeds = _mm256_cmpeq_epi8(load(bytes), _mm256_set1_epi8('\n'));
    return x86::first_set_bit(static_cast<std::uint32_t>(_mm256_movemask_epi8(feeds)), SIZE);
  }

  // Sizes here run from 45 to 76. For 76 the three blocks start at 0, 22 and 44, overlapping to
  // cover bytes 0 to 75.
  B90_TARGET_AVX2 static bool move_digits(const unsigned char* bytes, std::size_t size,
                                          unsigned char* out) {
    return x86::move_digits_32(bytes, size, out);
  }
};

B90_TARGET_AVX2 B90_KERNEL_ENTRY std::size_t compact(const unsigned char* from, std::size_t size,
                                                     unsigned char* to) {
  return compact_blocks<avx2_blocks>(from, size, to);
}

// Eight groups a step, one in each 32-bit lane; the top digit adds x65610000 by a 32-bit
// multiply, modulo 2^32.
B90_TARGET_AVX2 void decode_groups(const unsigned char* chars, std::size_t groups,
                                   unsigned char* output) {
  constexpr std::size_t STEP = 8;
  std::size_t g = 0;
  for (; g + STEP <= groups; g += STEP) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + g * GROUP_BYTES),
                        x86::group_values(x86::eight_groups(chars + g * GROUP_CHARS)));
  }
  // With 19 groups, two steps take 16, and the last 3 start at character 80 and byte 64.
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

B90_TARGET_AVX2 B90_KERNEL_ENTRY std::size_t decode_line_stages(const unsigned char* text,
                                                                std::size_t stages,
                                                                unsigned char* output) {
  return x86::decode_line_stages(text, stages, output);
}

}  // namespace

// These functions hold AVX2 instructions, which fault on a CPU without them, so the entry carries
// has_avx2 as its check.
const decode_kernel AVX2{"avx2", cpu::has_avx2, compact, decode_groups, decode_line_stages};

}  // namespace b90::decode_kernels
