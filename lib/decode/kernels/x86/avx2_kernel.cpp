// 32 bytes a step.
#include <immintrin.h>

#include "decode/kernels/compact_blocks.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/x86/digits.hpp"
#include "decode/kernels/x86/group_parts.hpp"
#include "kernels/target.hpp"

namespace b90::decode_kernels {

namespace {

// The block without its byte at `position`, the bytes behind it moved down by one.
B90_TARGET_AVX2 inline __m256i drop_byte(__m256i block, unsigned position) {
  // Control 0x81 puts the upper lane in the lower one and zeroes the upper. alignr shifts within
  // each lane only, so this supplies byte 16 to follow byte 15, and a zero to follow byte 31.
  const __m256i upper_lane_down = _mm256_permute2x128_si256(block, block, 0x81);
  const __m256i shifted = _mm256_alignr_epi8(upper_lane_down, block, 1);
  const __m256i indices =
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  // Marks the bytes from `position` on. Position 0 gives -1, which the signed compare puts below
  // every index, so the whole block moves. With position 10, bytes 0 to 9 stay, 11 to 31 move down
  // to 10 to 30, and byte 31 becomes zero.
  const __m256i behind =
      _mm256_cmpgt_epi8(indices, _mm256_set1_epi8(static_cast<char>(position - 1)));
  return _mm256_blendv_epi8(block, shifted, behind);
}

struct avx2_blocks {
  static constexpr std::size_t SIZE = 32;

  B90_TARGET_AVX2 static __m256i load(const unsigned char* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  }

  B90_TARGET_AVX2 static bool all_significant(const unsigned char* bytes) {
    return _mm256_movemask_epi8(_mm256_and_si256(x86::significant_bytes(load(bytes)),
                                                 x86::significant_bytes(load(bytes + SIZE)))) == -1;
  }

  B90_TARGET_AVX2 static std::size_t pack(const unsigned char* bytes, unsigned char* out) {
    const __m256i block = load(bytes);
    const auto mask =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(x86::significant_bytes(block)));
    if (mask == 0xFFFFFFFF) [[likely]] {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), block);
      return SIZE;
    }
    // `skipped` is not 0 here, since a full mask has already returned. Clearing its lowest bit
    // leaves 0 only if there was just one: a line feed at byte 10 gives 0x400 & 0x3FF = 0, and ctz
    // gives 10.
    if (const std::uint32_t skipped = ~mask; (skipped & (skipped - 1)) == 0) {
      // One skipped byte, as in text wrapped into lines: cheaper than packing by table.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          drop_byte(block, static_cast<unsigned>(__builtin_ctz(skipped))));
      // All 32 bytes were stored, but the last is filler that the count leaves out.
      return SIZE - 1;
    }
    const unsigned low = x86::left_pack_16(_mm256_castsi256_si128(block), mask & 0xFFFF, out);
    // Takes the upper half from the register, so the first store cannot have changed it even where
    // `out` overlaps `bytes`.
    return low + x86::left_pack_16(_mm256_extracti128_si256(block, 1), mask >> 16, out + low);
  }
};

B90_TARGET_AVX2 B90_KERNEL_ENTRY std::size_t compact(unsigned char* bytes, std::size_t begin,
                                                     std::size_t end) {
  return compact_blocks<avx2_blocks>(bytes, begin, end);
}

// Eight groups a step, one in each 32-bit lane; the top digit adds x65610000 by a 32-bit
// multiply, modulo 2^32.
B90_TARGET_AVX2 void decode_groups(const unsigned char* chars, std::size_t groups,
                                   unsigned char* output) {
  const __m256i top_weight = _mm256_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT));
  constexpr std::size_t STEP = 8;
  std::size_t g = 0;
  for (; g + STEP <= groups; g += STEP) {
    const x86::avx2_group_parts parts = x86::eight_groups(chars + g * GROUP_CHARS);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(output + g * GROUP_BYTES),
                        _mm256_add_epi32(parts.rest, _mm256_mullo_epi32(parts.top, top_weight)));
  }
  // Takes the last groups, at most seven: of 20, two steps decode 16 and four come here.
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

}  // namespace

// compact and decode_groups use AVX2 without asking the CPU, so has_avx2 must hold before either
// is called.
const decode_kernel AVX2{"avx2", kernels::has_avx2, compact, decode_groups};

}  // namespace b90::decode_kernels
