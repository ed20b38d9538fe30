// Four groups a vector, one in each 32-bit lane, for CPUs without AVX2.
#include <immintrin.h>

#include <array>

#include "encode/kernels/char_layout.hpp"
#include "encode/kernels/kernels.hpp"
#include "encode/kernels/magic_divisors.hpp"
#include "kernels/target.hpp"

namespace b90::encode_kernels {

namespace {

B90_TARGET_SSE41 inline __m128i load(const std::array<signed char, 16>& table) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
}

// v / 8100 in 64-bit products, the even lanes and the odd lanes apart.
B90_TARGET_SSE41 inline __m128i divide_by_8100(__m128i v) {
  const __m128i magic = _mm_set1_epi32(DIVIDE_BY_8100);
  const __m128i quarter = _mm_srli_epi32(v, 2);
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(quarter, magic), DIVIDE_BY_8100_SHIFT);
  const __m128i odd =
      _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(quarter, 32), magic), DIVIDE_BY_8100_SHIFT - 32);
  return _mm_blend_epi16(even, odd, 0b11001100);
}

// h / 8100 for h below 530243 (2^32 / 8100 is about 530242.9): exact in single precision once h
// is moved half a unit up, away from the multiples of 8100 where truncation would round down.
B90_TARGET_SSE41 inline __m128i divide_small_by_8100(__m128i h) {
  const __m128 scaled =
      _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(h), _mm_set1_ps(0.5f)), _mm_set1_ps(1.0f / 8100.0f));
  return _mm_cvttps_epi32(scaled);
}

// The characters of the four groups of `value`, all 20 of them: characters 0 to 15 in `head`,
// 4 to 19 in `tail`.
struct four_groups {
  __m128i head;
  __m128i tail;
};

B90_TARGET_SSE41 inline four_groups encode_four(__m128i value) {
  const __m128i pair_base = _mm_set1_epi32(static_cast<int>(PAIR_WEIGHT));
  const __m128i tenth_magic = _mm_set1_epi16(DIVIDE_BY_90);
  const __m128i base = _mm_set1_epi16(static_cast<short>(DIGIT_BASE));
  const __m128i digit_offset = _mm_set1_epi8(static_cast<char>(DIGIT_OFFSET));
  // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100.
  const __m128i high = divide_by_8100(value);
  const __m128i low = _mm_sub_epi32(value, _mm_mullo_epi32(high, pair_base));
  const __m128i top = divide_small_by_8100(high);
  // top is below 66: a 16-bit multiply-add forms top * 8100.
  const __m128i middle = _mm_sub_epi32(high, _mm_madd_epi16(top, pair_base));
  // Digits 0 to 3 from 16-bit halves: low in the lower, middle in the upper.
  const __m128i pairs = _mm_or_si128(low, _mm_slli_epi32(middle, 16));
  const __m128i tens = _mm_srli_epi16(_mm_mulhi_epu16(pairs, tenth_magic), DIVIDE_BY_90_SHIFT - 16);
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, base));
  const __m128i low_digits =
      _mm_add_epi8(_mm_or_si128(ones, _mm_slli_epi16(tens, 8)), digit_offset);
  const __m128i high_digit = _mm_add_epi8(top, digit_offset);
  return {_mm_or_si128(_mm_shuffle_epi8(low_digits, load(HEAD.from_low_digits)),
                       _mm_shuffle_epi8(high_digit, load(HEAD.from_high_digit))),
          _mm_or_si128(_mm_shuffle_epi8(low_digits, load(TAIL.from_low_digits)),
                       _mm_shuffle_epi8(high_digit, load(TAIL.from_high_digit)))};
}

B90_TARGET_SSE41 inline void store(const four_groups& chars, unsigned char* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars.head);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), chars.tail);
}

B90_TARGET_SSE41 void encode_groups(const unsigned char* bytes, std::size_t groups,
                                    unsigned char* chars) {
  // Two vectors a step, whose chains of multiplies overlap.
  constexpr std::size_t STEP = 8;
  std::size_t g = 0;
  for (; g + STEP <= groups; g += STEP) {
    const unsigned char* in = bytes + g * GROUP_BYTES;
    const four_groups first = encode_four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    const four_groups second =
        encode_four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)));
    store(first, chars + g * GROUP_CHARS);
    store(second, chars + (g + 4) * GROUP_CHARS);
  }
  encode_groups_scalar(bytes + g * GROUP_BYTES, groups - g, chars + g * GROUP_CHARS);
}

}  // namespace

const encode_kernel SSE41{"sse4.1", kernels::has_sse41, encode_groups};

}  // namespace b90::encode_kernels
