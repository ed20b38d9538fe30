// 16 bytes a step for CPUs without AVX2.
#include <immintrin.h>

#include <cstring>

#include "decode/kernels/compact_blocks.hpp"
#include "decode/kernels/kernels.hpp"
#include "decode/kernels/x86/digits.hpp"
#include "kernels/target.hpp"

namespace b90::decode_kernels {

namespace {

struct sse41_blocks {
  static constexpr std::size_t SIZE = 16;

  B90_TARGET_SSE41 static __m128i load(const unsigned char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  }

  B90_TARGET_SSE41 static bool all_significant(const unsigned char* bytes) {
    return _mm_movemask_epi8(_mm_and_si128(x86::significant_bytes(load(bytes)),
                                           x86::significant_bytes(load(bytes + SIZE)))) == 0xFFFF;
  }

  B90_TARGET_SSE41 static std::size_t pack(const unsigned char* bytes, unsigned char* out) {
    const __m128i block = load(bytes);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(x86::significant_bytes(block)));
    return x86::left_pack_16(block, mask, out);
  }
};

B90_TARGET_SSE41 B90_KERNEL_ENTRY std::size_t compact(unsigned char* bytes, std::size_t begin,
                                                      std::size_t end) {
  return compact_blocks<sse41_blocks>(bytes, begin, end);
}

// Three groups a step: the first four digits of each by two multiply-adds (x90, x8100) and the
// fifth by a 32-bit multiply, all modulo 2^32.
B90_TARGET_SSE41 void decode_groups(const unsigned char* chars, std::size_t groups,
                                    unsigned char* output) {
  const __m128i offset = _mm_set1_epi8(static_cast<char>(DIGIT_OFFSET));
  // Gathers the lower four digits of each group in a 32-bit lane of their own. The -1 entries give
  // zeros, so the fourth lane is 0.
  const __m128i low_digits = _mm_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1);
  const __m128i high_digit =
      _mm_setr_epi8(4, -1, -1, -1, 9, -1, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1);
  // maddubs takes the weights as signed bytes, where 90 fits. A pair is at most 89 + 89 x 90 =
  // 8099, which fits the signed 16-bit lanes too.
  const __m128i pair_weights = _mm_set1_epi16(static_cast<short>(1 | DIGIT_BASE << 8));
  const __m128i quad_weights = _mm_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16));
  const __m128i high_weight = _mm_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT));

  // With 7 groups, steps at 0 and 3 decode six and the scalar code gets one; unless `groups` is 0,
  // one to three are left for it.
  std::size_t g = 0;
  // The 16-byte load reads one character past the three groups, so the last group stays scalar.
  for (; g + 4 <= groups; g += 3) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + g * GROUP_CHARS));
    // Must come before the shuffles: taken from their zeroed bytes, the offset would leave 223
    // instead of 0.
    const __m128i digits = _mm_sub_epi8(text, offset);
    const __m128i pairs = _mm_maddubs_epi16(_mm_shuffle_epi8(digits, low_digits), pair_weights);
    // The first digit weighs least. Digits 1, 2, 3, 4 make the pairs 181 and 363, then 181 + 363 x
    // 8100 = 2940481.
    const __m128i low = _mm_madd_epi16(pairs, quad_weights);
    // A top digit of 89 gives 5839290000, past 32 bits; only the low 32 are kept, and nothing here
    // reports it.
    const __m128i high = _mm_mullo_epi32(_mm_shuffle_epi8(digits, high_digit), high_weight);
    const __m128i values = _mm_add_epi32(low, high);
    unsigned char* out = output + g * GROUP_BYTES;
    // Eight bytes, then four, write just the three groups; a 16-byte store would also put the zero
    // lane over the four bytes behind them.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), values);
    const int third = _mm_extract_epi32(values, 2);
    std::memcpy(out + 8, &third, sizeof third);
  }
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

}  // namespace

// has_sse41 must hold before compact or decode_groups is called, as neither asks the CPU.
const decode_kernel SSE41{"sse4.1", kernels::has_sse41, compact, decode_groups};

}  // namespace b90::decode_kernels
