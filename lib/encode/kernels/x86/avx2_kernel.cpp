// Eight groups a step, one in each 32-bit lane.
#include <immintrin.h>

#include <array>

#include "encode/kernels/char_layout.hpp"
#include "encode/kernels/kernels.hpp"
#include "encode/kernels/magic_divisors.hpp"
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

// h / 8100 for h below 530243 (2^32 / 8100 is about 530242.9): exact in single precision once h is
// moved half a unit up, away from the multiples of 8100 where truncation would round down.
B90_TARGET_AVX2 inline __m256i divide_small_by_8100(__m256i h) {
  const __m256 scaled = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(h), _mm256_set1_ps(0.5f)),
                                      _mm256_set1_ps(1.0f / 8100.0f));
  return _mm256_cvttps_epi32(scaled);
}

B90_TARGET_AVX2 void encode_groups(const unsigned char* bytes, std::size_t groups,
                                   unsigned char* chars) {
  const __m256i pair_base = _mm256_set1_epi32(static_cast<int>(PAIR_WEIGHT));
  const __m256i tenth_magic = _mm256_set1_epi16(DIVIDE_BY_90);
  __m256i base = _mm256_set1_epi16(static_cast<short>(DIGIT_BASE));
  // Opaque to the compiler, which would otherwise turn the multiply by 90 into five shifts and
  // adds: one vpmullw is cheaper.
  __asm__("" : "+x"(base));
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
    // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100.
    const __m256i high = divide_by_8100(value);
    const __m256i low = _mm256_sub_epi32(value, _mm256_mullo_epi32(high, pair_base));
    const __m256i top = divide_small_by_8100(high);
    // top is below 66: a 16-bit multiply-add forms top * 8100.
    const __m256i middle = _mm256_sub_epi32(high, _mm256_madd_epi16(top, pair_base));
    // Digits 0 to 3 from 16-bit halves: low in the lower, middle in the upper.
    const __m256i pairs = _mm256_or_si256(low, _mm256_slli_epi32(middle, 16));
    const __m256i tens =
        _mm256_srli_epi16(_mm256_mulhi_epu16(pairs, tenth_magic), DIVIDE_BY_90_SHIFT - 16);
    const __m256i ones = _mm256_sub_epi16(pairs, _mm256_mullo_epi16(tens, base));
    const __m256i low_digits =
        _mm256_add_epi8(_mm256_or_si256(ones, _mm256_slli_epi16(tens, 8)), digit_offset);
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
