// A group's value in two parts, for the x86 decoder and the check: the rest, digits 0 to 3
// (below 65610000), and the top digit, digit 4, each in a 32-bit lane. The value is
// rest + 65610000 * top, modulo 2^32 for the decoder; the check asks whether it fits.
#pragma once

#include <immintrin.h>

#include <cstring>

#include "dispatch/cpu_features.hpp"
#include "format/format.hpp"

namespace b90::decode_kernels::x86 {

struct sse41_group_parts {
  __m128i rest;
  __m128i top;
};

// Three groups from the 16 bytes at `chars`: the last byte is the next group's first character,
// so the caller must have it.
B90_TARGET_SSE41 inline sse41_group_parts three_groups(const unsigned char* chars) {
  const __m128i offset = _mm_set1_epi8(static_cast<char>(DIGIT_OFFSET));
  const __m128i low_digits = _mm_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1);
  const __m128i top_digit =
      _mm_setr_epi8(4, -1, -1, -1, 9, -1, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1);
  const __m128i pair_weights = _mm_set1_epi16(static_cast<short>(1 | DIGIT_BASE << 8));
  const __m128i quad_weights = _mm_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16));
  const __m128i digits =
      _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chars)), offset);
  const __m128i pairs = _mm_maddubs_epi16(_mm_shuffle_epi8(digits, low_digits), pair_weights);
  return {_mm_madd_epi16(pairs, quad_weights), _mm_shuffle_epi8(digits, top_digit)};
}

// The groups' values modulo 2^32.
B90_TARGET_SSE41 inline __m128i group_values(const sse41_group_parts& parts) {
  return _mm_add_epi32(
      parts.rest, _mm_mullo_epi32(parts.top, _mm_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT))));
}

// Stores the first three lanes' values, 12 bytes.
B90_TARGET_SSE41 inline void store_three_values(__m128i values, unsigned char* out) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), values);
  const int third = _mm_extract_epi32(values, 2);
  std::memcpy(out + 8, &third, sizeof third);
}

// All ones in the lanes of groups above 2^32 - 1.
B90_TARGET_SSE41 inline __m128i overflow_lanes(const sse41_group_parts& parts) {
  const __m128i max_top = _mm_set1_epi32(static_cast<int>(MAX_TOP_DIGIT));
  const __m128i max_rest = _mm_set1_epi32(static_cast<int>(MAX_REST_UNDER_MAX_TOP));
  return _mm_or_si128(
      _mm_cmpgt_epi32(parts.top, max_top),
      _mm_and_si128(_mm_cmpeq_epi32(parts.top, max_top), _mm_cmpgt_epi32(parts.rest, max_rest)));
}

struct avx2_group_parts {
  __m256i rest;
  __m256i top;
};

// Eight groups, one in each 32-bit lane, from the 40 characters at `chars`. They come in two
// overlapping loads, `head` from character 0 and `tail` from character 8; each lane takes its
// first two groups from `head` and its last two from `tail`. The first four digits of a group
// are summed by two multiply-adds (x90, x8100).
B90_TARGET_AVX2 inline avx2_group_parts eight_groups(const unsigned char* chars) {
  constexpr char X = -1;  // a zero byte
  const __m256i low_from_head = _mm256_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, X, X, X, X, X, X, X, X,  //
                                                 4, 5, 6, 7, 9, 10, 11, 12, X, X, X, X, X, X, X, X);
  const __m256i low_from_tail =
      _mm256_setr_epi8(X, X, X, X, X, X, X, X, 2, 3, 4, 5, 7, 8, 9, 10,  //
                       X, X, X, X, X, X, X, X, 6, 7, 8, 9, 11, 12, 13, 14);
  const __m256i top_from_head = _mm256_setr_epi8(4, X, X, X, 9, X, X, X, X, X, X, X, X, X, X, X,  //
                                                 8, X, X, X, 13, X, X, X, X, X, X, X, X, X, X, X);
  const __m256i top_from_tail =
      _mm256_setr_epi8(X, X, X, X, X, X, X, X, 6, X, X, X, 11, X, X, X,  //
                       X, X, X, X, X, X, X, X, 10, X, X, X, 15, X, X, X);
  constexpr int TAIL_LANES = 0b11001100;
  const __m256i digit_offset = _mm256_set1_epi8(static_cast<char>(DIGIT_OFFSET));
  const __m256i top_offset = _mm256_set1_epi32(static_cast<int>(DIGIT_OFFSET));
  const __m256i pair_weights = _mm256_set1_epi16(static_cast<short>(1 | DIGIT_BASE << 8));
  const __m256i quad_weights = _mm256_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16));

  const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars));
  const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars + 8));
  const __m256i low_chars =
      _mm256_blend_epi32(_mm256_shuffle_epi8(head, low_from_head),
                         _mm256_shuffle_epi8(tail, low_from_tail), TAIL_LANES);
  const __m256i top_chars =
      _mm256_blend_epi32(_mm256_shuffle_epi8(head, top_from_head),
                         _mm256_shuffle_epi8(tail, top_from_tail), TAIL_LANES);
  const __m256i pairs =
      _mm256_maddubs_epi16(_mm256_sub_epi8(low_chars, digit_offset), pair_weights);
  return {_mm256_madd_epi16(pairs, quad_weights), _mm256_sub_epi32(top_chars, top_offset)};
}

B90_TARGET_AVX2 inline __m256i group_values(const avx2_group_parts& parts) {
  return _mm256_add_epi32(
      parts.rest,
      _mm256_mullo_epi32(parts.top, _mm256_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT))));
}

B90_TARGET_AVX2 inline __m256i overflow_lanes(const avx2_group_parts& parts) {
  const __m256i max_top = _mm256_set1_epi32(static_cast<int>(MAX_TOP_DIGIT));
  const __m256i max_rest = _mm256_set1_epi32(static_cast<int>(MAX_REST_UNDER_MAX_TOP));
  return _mm256_or_si256(_mm256_cmpgt_epi32(parts.top, max_top),
                         _mm256_and_si256(_mm256_cmpeq_epi32(parts.top, max_top),
                                          _mm256_cmpgt_epi32(parts.rest, max_rest)));
}

}  // namespace b90::decode_kernels::x86
