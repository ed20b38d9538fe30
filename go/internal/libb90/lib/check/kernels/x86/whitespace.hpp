// The bytes the check allows between digits, found with one table lookup: the entry at a byte's
// low four bits is the one whitespace byte with those bits (space 0x20 at 0, tab, LF and CR at
// 9, 10 and 13), so a byte is whitespace when it equals its entry. Bytes with the high bit set
// look up zero, which they never equal.
#pragma once

#include <immintrin.h>

#include "dispatch/cpu_features.hpp"

namespace b90::check_kernels::x86 {

#define B90_WHITESPACE_TABLE ' ', -1, -1, -1, -1, -1, -1, -1, -1, '\t', '\n', -1, -1, '\r', -1, -1

B90_TARGET_SSE41 inline __m128i whitespace_bytes(__m128i block) {
  const __m128i table = _mm_setr_epi8(B90_WHITESPACE_TABLE);
  return _mm_cmpeq_epi8(_mm_shuffle_epi8(table, block), block);
}

B90_TARGET_AVX2 inline __m256i whitespace_bytes(__m256i block) {
  const __m256i table = _mm256_setr_epi8(B90_WHITESPACE_TABLE, B90_WHITESPACE_TABLE);
  return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, block), block);
}

#undef B90_WHITESPACE_TABLE

}  // namespace b90::check_kernels::x86
