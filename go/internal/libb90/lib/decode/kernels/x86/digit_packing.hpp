// Finding the digits of a vector and moving them to its front, shared by the x86 kernels.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "decode/kernels/left_pack_indices.hpp"
#include "dispatch/cpu_features.hpp"
#include "format/format.hpp"

namespace b90::decode_kernels::x86 {

// Digits as all-ones bytes. Adding 95 maps the digits 33..122 onto -128..-39, so one signed
// compare finds them; both widths.
inline __m128i significant_bytes(__m128i block) {
  const __m128i shift = _mm_set1_epi8(static_cast<char>(128 - DIGIT_OFFSET));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + static_cast<int>(DIGIT_BASE)));
  return _mm_cmpgt_epi8(limit, _mm_add_epi8(block, shift));
}

B90_TARGET_AVX2 inline __m256i significant_bytes(__m256i block) {
  const __m256i shift = _mm256_set1_epi8(static_cast<char>(128 - DIGIT_OFFSET));
  const __m256i limit = _mm256_set1_epi8(static_cast<char>(-128 + static_cast<int>(DIGIT_BASE)));
  return _mm256_cmpgt_epi8(limit, _mm256_add_epi8(block, shift));
}

// The high half's indices point at bytes 8 to 15.
inline constexpr std::uint64_t HIGH_HALF_OFFSET = 0x0808080808080808;

// Stores the bytes of `block` marked in `mask` at `out`, in order, and returns their count.
// Writes up to 16 bytes at `out`: the caller's output must not run ahead of its input.
__attribute__((target("ssse3,popcnt"), always_inline)) inline unsigned left_pack_16(
    __m128i block, unsigned mask, unsigned char* out) {
  if (mask == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
    return 16;
  }
  const unsigned low = mask & 0xFF;
  const unsigned high = mask >> 8;
  const __m128i indices = _mm_set_epi64x(
      static_cast<long long>(decode_kernels::LEFT_PACK_INDICES[high] + HIGH_HALF_OFFSET),
      static_cast<long long>(decode_kernels::LEFT_PACK_INDICES[low]));
  const __m128i packed = _mm_shuffle_epi8(block, indices);
  const unsigned low_count = static_cast<unsigned>(__builtin_popcount(low));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + low_count), _mm_unpackhi_epi64(packed, packed));
  return low_count + static_cast<unsigned>(__builtin_popcount(high));
}

// The block without its byte at `position`, the bytes behind it moved down by one.
B90_TARGET_AVX2 inline __m256i drop_byte(__m256i block, unsigned position) {
  const __m256i upper_lane_down = _mm256_permute2x128_si256(block, block, 0x81);
  const __m256i shifted = _mm256_alignr_epi8(upper_lane_down, block, 1);
  const __m256i indices =
      _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                       22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  const __m256i behind =
      _mm256_cmpgt_epi8(indices, _mm256_set1_epi8(static_cast<char>(position - 1)));
  return _mm256_blendv_epi8(block, shifted, behind);
}

// The same for 32 bytes, writing up to 32 bytes at `out`.
B90_TARGET_AVX2 inline unsigned left_pack_32(__m256i block, std::uint32_t mask,
                                             unsigned char* out) {
  if (mask == 0xFFFFFFFF) [[likely]] {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), block);
    return 32;
  }
  if (const std::uint32_t skipped = ~mask; (skipped & (skipped - 1)) == 0) {
    // One skipped byte, as in text wrapped into lines: cheaper than packing by table.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        drop_byte(block, static_cast<unsigned>(__builtin_ctz(skipped))));
    return 31;
  }
  const unsigned low = left_pack_16(_mm256_castsi256_si128(block), mask & 0xFFFF, out);
  return low + left_pack_16(_mm256_extracti128_si256(block, 1), mask >> 16, out + low);
}

// The index of the first set bit of `mask`, or `size` if none.
inline std::size_t first_set_bit(std::uint32_t mask, std::size_t size) {
  return mask == 0 ? size : static_cast<std::size_t>(__builtin_ctz(mask));
}

// Whether bytes[0, size), 48 <= size <= 80, are all digits; if so copies them to out[0, size),
// every load before the first store, and if not writes nothing. Five blocks at fixed places
// cover any such run, with no branch on its length.
B90_TARGET_SSE41 inline bool move_digits_16(const unsigned char* bytes, std::size_t size,
                                            unsigned char* out) {
  const std::size_t at[5] = {0, 16, 32, size - 32, size - 16};
  __m128i blocks[5];
  __m128i digits = _mm_set1_epi8(-1);
  for (std::size_t k = 0; k < 5; ++k) {
    blocks[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at[k]));
    digits = _mm_and_si128(digits, significant_bytes(blocks[k]));
  }
  if (_mm_movemask_epi8(digits) != 0xFFFF) {
    return false;
  }
  for (std::size_t k = 0; k < 5; ++k) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at[k]), blocks[k]);
  }
  return true;
}

// The same with three 32-byte blocks, for 32 <= size <= 96.
B90_TARGET_AVX2 inline bool move_digits_32(const unsigned char* bytes, std::size_t size,
                                           unsigned char* out) {
  const std::size_t at[3] = {0, (size - 32) / 2, size - 32};
  __m256i blocks[3];
  __m256i digits = _mm256_set1_epi8(-1);
  for (std::size_t k = 0; k < 3; ++k) {
    blocks[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at[k]));
    digits = _mm256_and_si256(digits, significant_bytes(blocks[k]));
  }
  if (_mm256_movemask_epi8(digits) != -1) {
    return false;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + at[k]), blocks[k]);
  }
  return true;
}

}  // namespace b90::decode_kernels::x86
