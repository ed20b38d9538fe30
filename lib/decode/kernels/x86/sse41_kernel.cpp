// 16 bytes a step for CPUs without AVX2.
#include <immintrin.h>

#include <cstring>

#include "decode/kernels/kernels.hpp"
#include "decode/kernels/x86/left_pack.hpp"

#define B90_TARGET __attribute__((target("sse4.1,popcnt")))

namespace b90::decode_kernels {

namespace {

constexpr std::size_t BLOCK = 16;

// Digits as all-ones bytes. Adding 95 maps the digits 33..122 onto -128..-39, so one signed
// compare finds them.
B90_TARGET inline __m128i significant_bytes(__m128i block) {
  const __m128i shift = _mm_set1_epi8(static_cast<char>(128 - DIGIT_OFFSET));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + static_cast<int>(DIGIT_BASE)));
  return _mm_cmpgt_epi8(limit, _mm_add_epi8(block, shift));
}

B90_TARGET inline __m128i load(const unsigned char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

B90_TARGET std::size_t compact(unsigned char* bytes, std::size_t begin, std::size_t end) {
  std::size_t read = begin;
  // Until the first skipped byte everything is already in place, so there is only looking.
  for (; read + 2 * BLOCK <= end; read += 2 * BLOCK) {
    const __m128i both = _mm_and_si128(significant_bytes(load(bytes + read)),
                                       significant_bytes(load(bytes + read + BLOCK)));
    if (_mm_movemask_epi8(both) != 0xFFFF) {
      break;
    }
  }
  std::size_t write = read;
  for (; read + BLOCK <= end; read += BLOCK) {
    const __m128i block = load(bytes + read);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(significant_bytes(block)));
    write += x86::left_pack_16(block, mask, bytes + write);
  }
  return compact_scalar(bytes, write, read, end);
}

// Three groups a step: the first four digits of each by two multiply-adds (x90, x8100) and the
// fifth by a 32-bit multiply, all modulo 2^32.
B90_TARGET void decode_groups(const unsigned char* chars, std::size_t groups,
                              unsigned char* output) {
  const __m128i offset = _mm_set1_epi8(static_cast<char>(DIGIT_OFFSET));
  const __m128i low_digits = _mm_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1);
  const __m128i high_digit =
      _mm_setr_epi8(4, -1, -1, -1, 9, -1, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1);
  const __m128i pair_weights = _mm_set1_epi16(static_cast<short>(1 | DIGIT_BASE << 8));
  const __m128i quad_weights = _mm_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16));
  const __m128i high_weight = _mm_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT));

  std::size_t g = 0;
  // The 16-byte load reads one character past the three groups, so the last group stays scalar.
  for (; g + 4 <= groups; g += 3) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + g * GROUP_CHARS));
    const __m128i digits = _mm_sub_epi8(text, offset);
    const __m128i pairs = _mm_maddubs_epi16(_mm_shuffle_epi8(digits, low_digits), pair_weights);
    const __m128i low = _mm_madd_epi16(pairs, quad_weights);
    const __m128i high = _mm_mullo_epi32(_mm_shuffle_epi8(digits, high_digit), high_weight);
    const __m128i values = _mm_add_epi32(low, high);
    unsigned char* out = output + g * GROUP_BYTES;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), values);
    const int third = _mm_extract_epi32(values, 2);
    std::memcpy(out + 8, &third, sizeof third);
  }
  decode_groups_scalar(chars + g * GROUP_CHARS, groups - g, output + g * GROUP_BYTES);
}

bool is_supported() {
  return __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("popcnt");
}

}  // namespace

const decode_kernel SSE41{"sse4.1", is_supported, compact, decode_groups};

}  // namespace b90::decode_kernels
