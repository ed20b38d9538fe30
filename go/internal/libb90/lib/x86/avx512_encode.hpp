// The AVX-512 encoder: sixteen groups a step, one in each 32-bit lane, their digits found as the
// other x86 encoders find them (encode_lanes.hpp) and laid out by byte permutes (VBMI) straight
// into the text: 80 characters in two stores, and in lines of 76 the line feeds among them,
// each step's bytes from permutes made for its place in its lines.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "dispatch/entry.hpp"
#include "encode/magic_divisors.hpp"
#include "format/format.hpp"
#include "format/layout.hpp"
#include "scalar/reference.hpp"
#include "x86/cpu.hpp"

namespace b90::x86::avx512_encode {

inline constexpr std::size_t STEP_GROUPS = 16;
inline constexpr std::size_t STEP_CHARS = STEP_GROUPS * GROUP_CHARS;
inline constexpr std::size_t STEP_BYTES = STEP_GROUPS * GROUP_BYTES;

// A step's characters: digits 0 to 3 of group g in bytes 4g to 4g + 3 of `low`, digit 4 in byte
// 4g of `top`, whose bytes 4g + 1 to 4g + 3 hold whatever `top_bytes` put there (line feeds, for
// lines).
struct step_chars {
  __m512i low;
  __m512i top;
};

// The quotients by 8100 of sixteen 32-bit values: v / 4 times DIVIDE_BY_8100, its top bits, in
// the even lanes and the odd ones apart.
B90_TARGET_AVX512 inline __m512i quotients(__m512i values) {
  const __m512i multiplier = _mm512_set1_epi64(DIVIDE_BY_8100);
  const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi32(values, 2), multiplier),
                                         DIVIDE_BY_8100_SHIFT);
  // The odd lanes' products, shifted so that their quotients stand in the odd lanes.
  const __m512i odd = _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(values, 34), multiplier),
                                        DIVIDE_BY_8100_SHIFT - 32);
  return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

// The characters of sixteen group values, `top_bytes` added to each top digit's lane.
B90_TARGET_AVX512 inline step_chars encode_step(__m512i values, std::uint32_t top_bytes) {
  const __m512i high = quotients(values);
  // value = low + 8100 * (middle + 8100 * top), low and middle below 8100, so they come out of
  // the low 16-bit halves alone; top is high / 8100 in single precision, as encode_lanes.hpp
  // shows exact.
  const __m512i top = _mm512_cvttps_epi32(
      _mm512_mul_ps(_mm512_cvtepi32_ps(high), _mm512_set1_ps(1.0F / PAIR_WEIGHT)));
  const __m512i pair_weight = _mm512_set1_epi16(static_cast<short>(PAIR_WEIGHT));
  const __m512i low = _mm512_sub_epi16(values, _mm512_mullo_epi16(high, pair_weight));
  const __m512i middle = _mm512_sub_epi16(high, _mm512_mullo_epi16(top, pair_weight));
  const __m512i pairs = _mm512_mask_blend_epi16(0xAAAAAAAA, low, _mm512_slli_epi32(middle, 16));
  // Each pair x becomes x % 90 in its low byte and x / 90 in its high one.
  const __m512i tens = _mm512_srli_epi16(
      _mm512_mulhi_epu16(pairs, _mm512_set1_epi16(static_cast<short>(DIVIDE_BY_90))),
      DIVIDE_BY_90_SHIFT - 16);
  const __m512i split = _mm512_set1_epi16(static_cast<short>(cpu::hidden(SPLIT_PAIR)));
  const __m512i digits = _mm512_add_epi16(pairs, _mm512_mullo_epi16(tens, split));
  return {_mm512_add_epi8(digits, _mm512_set1_epi8(static_cast<char>(DIGIT_OFFSET))),
          _mm512_add_epi32(top, _mm512_set1_epi32(static_cast<int>(top_bytes)))};
}

// The index, into (low, top) as one 128-byte table, of character c of a step.
constexpr unsigned char char_source(std::size_t c) {
  const std::size_t group = c / GROUP_CHARS;
  const std::size_t digit = c % GROUP_CHARS;
  return static_cast<unsigned char>(digit < 4 ? 4 * group + digit : 64 + 4 * group);
}

// Byte 1 of top's first lane: a line feed, for lines.
inline constexpr unsigned char LINE_FEED_SOURCE = 64 + 1;
inline constexpr std::uint32_t LINE_FEEDS_ABOVE_DIGIT = 0x0A0A0A00 + DIGIT_OFFSET;

using indices = std::array<unsigned char, 64>;

B90_TARGET_AVX512 inline __m512i load_indices(const indices& i) {
  return _mm512_loadu_si512(i.data());
}

// ---- Unbroken text ----

// Characters 0 to 63 of a step, and 64 to 79 in the first 16 bytes.
struct alignas(64) unbroken_indices {
  indices head;
  indices tail;
};
inline constexpr unbroken_indices UNBROKEN = [] {
  unbroken_indices t{};
  for (std::size_t c = 0; c < 64; ++c) {
    t.head[c] = char_source(c);
    t.tail[c] = char_source(c < STEP_CHARS - 64 ? 64 + c : 0);
  }
  return t;
}();

B90_TARGET_AVX512 inline void store_unbroken(const step_chars& s, unsigned char* out) {
  _mm512_storeu_si512(out, _mm512_permutex2var_epi8(s.low, load_indices(UNBROKEN.head), s.top));
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out + 64),
      _mm512_castsi512_si128(_mm512_permutex2var_epi8(s.low, load_indices(UNBROKEN.tail), s.top)));
}

B90_TARGET_AVX512 inline __m512i load_values(const unsigned char* bytes) {
  return _mm512_loadu_si512(bytes);
}

// Encodes bytes[0, 4 * groups) as chars[0, 5 * groups), two steps at a time while they last.
B90_TARGET_AVX512 inline void encode_groups(const unsigned char* bytes, std::size_t groups,
                                            unsigned char* chars) {
  std::size_t g = 0;
  for (; g + 2 * STEP_GROUPS <= groups; g += 2 * STEP_GROUPS) {
    const step_chars first = encode_step(load_values(bytes + g * GROUP_BYTES), DIGIT_OFFSET);
    const step_chars second =
        encode_step(load_values(bytes + g * GROUP_BYTES + STEP_BYTES), DIGIT_OFFSET);
    store_unbroken(first, chars + g * GROUP_CHARS);
    store_unbroken(second, chars + g * GROUP_CHARS + STEP_CHARS);
  }
  for (; g + STEP_GROUPS <= groups; g += STEP_GROUPS) {
    store_unbroken(encode_step(load_values(bytes + g * GROUP_BYTES), DIGIT_OFFSET),
                   chars + g * GROUP_CHARS);
  }
  if (const std::size_t rest = groups - g; rest > 0) {
    // A part of a step, by masked loads and stores that reach nothing past its groups.
    const step_chars s = encode_step(
        _mm512_maskz_loadu_epi32(static_cast<__mmask16>((1u << rest) - 1), bytes + g * GROUP_BYTES),
        DIGIT_OFFSET);
    const std::size_t size = rest * GROUP_CHARS;
    unsigned char* const out = chars + g * GROUP_CHARS;
    _mm512_mask_storeu_epi8(
        out, _cvtu64_mask64(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(size))),
        _mm512_permutex2var_epi8(s.low, load_indices(UNBROKEN.head), s.top));
    if (size > 64) {
      _mm_mask_storeu_epi8(out + 64, static_cast<__mmask16>((1u << (size - 64)) - 1),
                           _mm512_castsi512_si128(_mm512_permutex2var_epi8(
                               s.low, load_indices(UNBROKEN.tail), s.top)));
    }
  }
}

// ---- Lines of 76 ----

// Stages go two at a time, 304 groups, exactly 19 steps, and a last stage alone as nine steps
// and a half. Step s of a unit of STAGES stages takes characters [80 s, 80 s + 80) of the unit,
// or to the unit's end, and writes the text from the first of them to the first of the next
// step's (to the unit's end, its last line feed included, for the last step).
template <std::size_t STAGES>
struct line_unit {
  static constexpr std::size_t CHARS = STAGES * ENCODER_STAGE_CHARS;
  static constexpr std::size_t STEPS = (CHARS + STEP_CHARS - 1) / STEP_CHARS;
  static constexpr std::size_t TEXT = STAGES * ENCODER_STAGE_TEXT;

  // Where character c of the unit stands in its text: a line feed after every line.
  static constexpr std::size_t place(std::size_t c) { return c + c / B90_LINE_LENGTH; }
  static constexpr std::size_t begin(std::size_t s) { return place(STEP_CHARS * s); }
  static constexpr std::size_t end(std::size_t s) {
    return s + 1 == STEPS ? TEXT : place(STEP_CHARS * (s + 1));
  }
  static constexpr std::size_t groups(std::size_t s) {
    return s + 1 == STEPS ? (CHARS - STEP_CHARS * s) / GROUP_CHARS : STEP_GROUPS;
  }
  // The last step's second store ends at the unit's end: 32 bytes, or 16 for a half step.
  static constexpr std::size_t END_STORE = groups(STEPS - 1) == STEP_GROUPS ? 32 : 16;

  // The source of byte t of the unit's text, for step s.
  static constexpr unsigned char source(std::size_t s, std::size_t t) {
    if (t < begin(s) || t >= end(s)) {
      return 0;  // written by the next step, or not at all
    }
    if ((t + 1) % (B90_LINE_LENGTH + 1) == 0) {
      return LINE_FEED_SOURCE;
    }
    return char_source(t - t / (B90_LINE_LENGTH + 1) - STEP_CHARS * s);
  }

  // Each step's first 64 bytes, the 32 after them, and the last step's END_STORE bytes that end
  // the unit.
  struct alignas(64) tables {
    std::array<indices, STEPS> head;
    std::array<indices, STEPS> next;
    indices end;
  };
  static constexpr tables TABLES = [] {
    tables t{};
    for (std::size_t s = 0; s < STEPS; ++s) {
      for (std::size_t i = 0; i < 64; ++i) {
        t.head[s][i] = source(s, begin(s) + i);
        t.next[s][i] = i < 32 ? source(s, begin(s) + 64 + i) : 0;
      }
    }
    for (std::size_t i = 0; i < END_STORE; ++i) {
      t.end[i] = source(STEPS - 1, TEXT - END_STORE + i);
    }
    return t;
  }();

  // A step's bytes reach the next step's text, never past it, nor past the unit's end.
  static constexpr bool stores_fit() {
    for (std::size_t s = 0; s + 1 < STEPS; ++s) {
      if (end(s) - begin(s) > 64 + 32 || end(s) - begin(s) <= 64 || begin(s) + 96 > TEXT) {
        return false;
      }
    }
    const std::size_t last = end(STEPS - 1) - begin(STEPS - 1);
    return groups(STEPS - 1) == STEP_GROUPS ? last > 64 && last <= 64 + END_STORE
                                            : last > 32 && last <= 32 + END_STORE;
  }
  static_assert(stores_fit());
  static_assert(groups(STEPS - 1) == STEP_GROUPS || groups(STEPS - 1) == STEP_GROUPS / 2);
};

template <std::size_t STAGES, std::size_t S>
B90_TARGET_AVX512 inline void encode_line_step(const unsigned char* bytes, unsigned char* text) {
  using unit = line_unit<STAGES>;
  const auto& t = unit::TABLES;
  unsigned char* const at = text + unit::begin(S);
  if constexpr (unit::groups(S) == STEP_GROUPS) {
    const step_chars c = encode_step(load_values(bytes + S * STEP_BYTES), LINE_FEEDS_ABOVE_DIGIT);
    _mm512_storeu_si512(at, _mm512_permutex2var_epi8(c.low, load_indices(t.head[S]), c.top));
    if constexpr (S + 1 < unit::STEPS) {
      _mm256_storeu_si256(
          reinterpret_cast<__m256i*>(at + 64),
          _mm512_castsi512_si256(_mm512_permutex2var_epi8(c.low, load_indices(t.next[S]), c.top)));
    } else {
      _mm256_storeu_si256(
          reinterpret_cast<__m256i*>(text + unit::TEXT - 32),
          _mm512_castsi512_si256(_mm512_permutex2var_epi8(c.low, load_indices(t.end), c.top)));
    }
  } else {
    // Half a step at the end of a stage: its groups alone are read, and its text written.
    const step_chars c = encode_step(_mm512_maskz_loadu_epi32(0x00FF, bytes + S * STEP_BYTES),
                                     LINE_FEEDS_ABOVE_DIGIT);
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(at),
        _mm512_castsi512_si256(_mm512_permutex2var_epi8(c.low, load_indices(t.head[S]), c.top)));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(text + unit::TEXT - 16),
        _mm512_castsi512_si128(_mm512_permutex2var_epi8(c.low, load_indices(t.end), c.top)));
  }
}

template <std::size_t STAGES, std::size_t... S>
B90_TARGET_AVX512 inline void encode_line_unit(const unsigned char* bytes, unsigned char* text,
                                               std::index_sequence<S...>) {
  (encode_line_step<STAGES, S>(bytes, text), ...);
}

// Encodes `stages` stages from a line's start into lines of 76, ENCODER_STAGE_TEXT bytes a stage.
B90_TARGET_AVX512 inline void encode_lines(const unsigned char* bytes, std::size_t stages,
                                           unsigned char* text) {
  std::size_t s = 0;
  for (; s + 2 <= stages; s += 2) {
    encode_line_unit<2>(bytes + s * ENCODER_STAGE_DATA, text + s * ENCODER_STAGE_TEXT,
                        std::make_index_sequence<line_unit<2>::STEPS>{});
  }
  if (s < stages) {
    encode_line_unit<1>(bytes + s * ENCODER_STAGE_DATA, text + s * ENCODER_STAGE_TEXT,
                        std::make_index_sequence<line_unit<1>::STEPS>{});
  }
}

}  // namespace b90::x86::avx512_encode
