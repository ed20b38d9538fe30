// Eight groups a step, one in each 32-bit lane: the steps of the SSE4.1 kernel at twice the
// width. They are not shared through a template, as the decoders share their compaction loop,
// because here vectors would cross a function compiled without AVX2: GCC then passes them
// differently at -O0, and Clang refuses.
#include <immintrin.h>

#include <array>

#include "encode/kernels/kernels.hpp"
#include "encode/kernels/magic_divisors.hpp"
#include "encode/kernels/x86/char_layout.hpp"
#include "kernels/target.hpp"

namespace b90::encode_kernels {

namespace {

// The same layout in both 128-bit lanes.
B90_TARGET_AVX2 inline __m256i load(const std::array<signed char, 16>& table) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// v / 8100 in 64-bit products, the even lanes and the odd lanes apart.
B90_TARGET_AVX2 inline __m256i divide_by_8100(__m256i v) {
  const __m256i magic = _mm256_set1_epi32(DIVIDE_BY_8100);
  const __m256i quarter = _mm256_srli_epi32(v, 2);
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(quarter, magic), DIVIDE_BY_8100_SHIFT);
  const __m256i odd = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(quarter, 32), magic),
                                        DIVIDE_BY_8100_SHIFT - 32);
  return _mm256_blend_epi32(even, odd, 0b10101010);
}

// h / 8100 for h below 530243 (2^32 / 8100 is about 530242.9), in single precision: 1 / 8100
// rounds up to a float, so the products reach each multiple of 8100's quotient and stay below the
// next (the kernel tests try every multiple).
B90_TARGET_AVX2 inline __m256i divide_small_by_8100(__m256i h) {
  return _mm256_cvttps_epi32(
      _mm256_mul_ps(_mm256_cvtepi32_ps(h), _mm256_set1_ps(1.0F / PAIR_WEIGHT)));
}

B90_TARGET_AVX2 void encode_groups(const unsigned char* bytes, std::size_t groups,
                                   unsigned char* chars) {
  __m256i pair_weight = _mm256_set1_epi16(static_cast<short>(PAIR_WEIGHT));
  __m256i split_pair = _mm256_set1_epi16(SPLIT_PAIR);
  B90_HIDE_VALUE(pair_weight);
  B90_HIDE_VALUE(split_pair);
  const __m256i divide_by_90 = _mm256_set1_epi16(DIVIDE_BY_90);
  const __m256i digit_offset = _mm256_set1_epi8(static_cast<char>(DIGIT_OFFSET));
  const __m256i head_low = load(HEAD.from_low_digits);
  const __m256i head_high = load(HEAD.from_high_digit);
  const __m256i tail_low = load(TAIL.from_low_digits);
  const __m256i tail_high = load(TAIL.from_high_digit);

  constexpr std::size_t STEP = 8;
  std::size_t g = 0;
  for (; g + STEP <= groups; g += STEP) {
    const __m256i value =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + g * GROUP_BYTES));
    // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100: they come out
    // of the low 16-bit halves alone.
    const __m256i high = divide_by_8100(value);
    const __m256i top = divide_small_by_8100(high);
    const __m256i low = _mm256_sub_epi16(value, _mm256_mullo_epi16(high, pair_weight));
    const __m256i middle = _mm256_sub_epi16(high, _mm256_mullo_epi16(top, pair_weight));
    // Digits 0 to 3 from 16-bit halves, low in the lower and middle in the upper: each half x
    // becomes x % 90 in its low byte and x / 90 in its high one.
    const __m256i pairs = _mm256_blend_epi16(low, _mm256_slli_epi32(middle, 16), 0b10101010);
    const __m256i tens =
        _mm256_srli_epi16(_mm256_mulhi_epu16(pairs, divide_by_90), DIVIDE_BY_90_SHIFT - 16);
    const __m256i low_digits = _mm256_add_epi8(
        _mm256_add_epi16(pairs, _mm256_mullo_epi16(tens, split_pair)), digit_offset);
    const __m256i high_digit = _mm256_add_epi8(top, digit_offset);

    const __m256i head = _mm256_or_si256(_mm256_shuffle_epi8(low_digits, head_low),
                                         _mm256_shuffle_epi8(high_digit, head_high));
    const __m256i tail = _mm256_or_si256(_mm256_shuffle_epi8(low_digits, tail_low),
                                         _mm256_shuffle_epi8(high_digit, tail_high));
    unsigned char* out = chars + g * GROUP_CHARS;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(head));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm256_castsi256_si128(tail));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 20), _mm256_extracti128_si256(head, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm256_extracti128_si256(tail, 1));
  }
  encode_groups_scalar(bytes + g * GROUP_BYTES, groups - g, chars + g * GROUP_CHARS);
}

}  // namespace

const encode_kernel AVX2{"avx2", kernels::has_avx2, encode_groups};

}  // namespace b90::encode_kernels
