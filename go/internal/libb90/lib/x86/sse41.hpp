// The SSE4.1 block type: the steps the loops of lib/generic/ take on 16-byte vectors, four to a
// block, three groups a step (lib/generic/block.hpp says what each must do). AVX2's block type
// uses its packing and whitespace table.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "generic/left_pack.hpp"
#include "x86/cpu.hpp"

namespace b90::x86 {

struct sse41 {
  static constexpr std::size_t VECTOR = 16;
  static constexpr std::size_t STEP_GROUPS = 3;
  // A step's load reads one character past its three groups.
  static constexpr std::size_t STEP_READS = 16;
  static constexpr bool PACKS_ANY_MASK = false;
  static constexpr std::size_t SHORT_RUN = 600;
  static constexpr std::size_t SHORT_TEXT = 1400;
  static constexpr std::size_t BATCH_DIGITS = 640;

  B90_TARGET_SSE41 static __m128i load(const unsigned char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  }

  B90_TARGET_SSE41 static void store(unsigned char* bytes, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), v);
  }

  // Digits as all-ones bytes. Adding 95 maps the digits 33..122 onto -128..-39, so one signed
  // compare finds them.
  B90_TARGET_SSE41 static __m128i digit_bytes(__m128i v) {
    const __m128i shift = _mm_set1_epi8(static_cast<char>(128 - DIGIT_OFFSET));
    const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + static_cast<int>(DIGIT_BASE)));
    return _mm_cmpgt_epi8(limit, _mm_add_epi8(v, shift));
  }

  // The bytes the check allows between digits, found with one table lookup: the entry at a
  // byte's low four bits is the one whitespace byte with those bits (space 0x20 at 0, tab, LF and
  // CR at 9, 10 and 13), so a byte is whitespace when it equals its entry. Bytes with the high
  // bit set look up zero, which they never equal.
  B90_TARGET_SSE41 static __m128i whitespace_table() {
    return _mm_setr_epi8(' ', -1, -1, -1, -1, -1, -1, -1, -1, '\t', '\n', -1, -1, '\r', -1, -1);
  }

  B90_TARGET_SSE41 static __m128i whitespace_bytes(__m128i v) {
    return _mm_cmpeq_epi8(_mm_shuffle_epi8(whitespace_table(), v), v);
  }

  B90_TARGET_SSE41 static std::uint64_t bits(__m128i a, __m128i b, __m128i c, __m128i d) {
    const auto m = [](__m128i v) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
    };
    return m(a) | m(b) << 16 | m(c) << 32 | m(d) << 48;
  }

  B90_TARGET_SSE41 static std::uint64_t digits(const unsigned char* block) {
    return bits(digit_bytes(load(block)), digit_bytes(load(block + 16)),
                digit_bytes(load(block + 32)), digit_bytes(load(block + 48)));
  }

  B90_TARGET_SSE41 static block_masks classify(const unsigned char* block) {
    const __m128i v[4] = {load(block), load(block + 16), load(block + 32), load(block + 48)};
    const __m128i feed = _mm_set1_epi8('\n');
    return {bits(digit_bytes(v[0]), digit_bytes(v[1]), digit_bytes(v[2]), digit_bytes(v[3])),
            bits(whitespace_bytes(v[0]), whitespace_bytes(v[1]), whitespace_bytes(v[2]),
                 whitespace_bytes(v[3])),
            bits(_mm_cmpeq_epi8(v[0], feed), _mm_cmpeq_epi8(v[1], feed), _mm_cmpeq_epi8(v[2], feed),
                 _mm_cmpeq_epi8(v[3], feed))};
  }

  B90_TARGET_SSE41 static std::uint64_t line_feeds(const unsigned char* block) {
    const __m128i feed = _mm_set1_epi8('\n');
    return bits(_mm_cmpeq_epi8(load(block), feed), _mm_cmpeq_epi8(load(block + 16), feed),
                _mm_cmpeq_epi8(load(block + 32), feed), _mm_cmpeq_epi8(load(block + 48), feed));
  }

  // The first `n` bytes at `from`, n at most 16, zeros after them, reading nothing past them.
  B90_TARGET_SSE41 static __m128i load_short(const unsigned char* from, std::size_t n) {
    const short_words w = short_words_of(from, n);
    return _mm_shuffle_epi8(
        _mm_set_epi64x(static_cast<long long>(w.high), static_cast<long long>(w.low)),
        load(w.indices));
  }

  B90_TARGET_SSE41 static void copy_tail(const unsigned char* from, std::size_t n,
                                         unsigned char* to) {
    for (std::size_t at = 0; at < BLOCK; at += 16) {
      store(to + at, at + 16 <= n ? load(from + at)
                     : at < n     ? load_short(from + at, n - at)
                                  : _mm_setzero_si128());
    }
  }

  // The high half's indices point at bytes 8 to 15.
  static constexpr std::uint64_t HIGH_HALF_OFFSET = 0x0808080808080808;

  // The bytes of `v` marked in `mask` to `out`, in order; writes up to 16 bytes there.
  B90_TARGET_SSE41 static unsigned pack_vector(__m128i v, unsigned mask, unsigned char* out) {
    if (mask == 0xFFFF) {
      store(out, v);
      return 16;
    }
    const unsigned low = mask & 0xFF;
    const unsigned high = mask >> 8;
    const __m128i indices =
        _mm_set_epi64x(static_cast<long long>(LEFT_PACK_INDICES[high] + HIGH_HALF_OFFSET),
                       static_cast<long long>(LEFT_PACK_INDICES[low]));
    const __m128i packed = _mm_shuffle_epi8(v, indices);
    const auto low_count = static_cast<unsigned>(__builtin_popcount(low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + low_count),
                     _mm_unpackhi_epi64(packed, packed));
    return low_count + static_cast<unsigned>(__builtin_popcount(high));
  }

  B90_TARGET_SSE41 static std::size_t pack(const unsigned char* block, std::uint64_t mask,
                                           unsigned char* out) {
    std::size_t count = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      count += pack_vector(load(block + 16 * k), static_cast<unsigned>(mask >> (16 * k)) & 0xFFFF,
                           out + count);
    }
    return count;
  }

  // Copies a block, all its bytes loaded before any is stored.
  B90_TARGET_SSE41 static void copy_block(const unsigned char* from, unsigned char* to) {
    const __m128i v[4] = {load(from), load(from + 16), load(from + 32), load(from + 48)};
    for (std::size_t k = 0; k < 4; ++k) {
      store(to + 16 * k, v[k]);
    }
  }

  // ---- Groups ----

  struct group_parts {
    __m128i rest;  // digits 0 to 3, below 65610000
    __m128i top;   // digit 4
  };

  // A step's characters, its three groups and the next group's first character.
  struct step_input {
    __m128i chars;
  };

  B90_TARGET_SSE41 static void load_step(const unsigned char* chars, step_input& in) {
    in.chars = load(chars);
  }

  // All ones from byte `t` of a vector on: 16 bytes of SLIDE from 16 - t, for 0 <= t <= 16.
  static constexpr auto SLIDE = [] {
    std::array<unsigned char, 32> slide{};
    for (std::size_t i = 16; i < slide.size(); ++i) {
      slide[i] = 0xFF;
    }
    return slide;
  }();

  B90_TARGET_SSE41 static void load_gap_step(const unsigned char* chars, std::size_t before,
                                             std::size_t gap, step_input& in) {
    in.chars = _mm_blendv_epi8(load(chars), load(chars + gap), load(&SLIDE[16 - before]));
  }

  B90_TARGET_SSE41 static bool input_digits(const step_input& in) {
    return (_mm_movemask_epi8(digit_bytes(in.chars)) & 0x7FFF) == 0x7FFF;
  }

  B90_TARGET_SSE41 static group_parts three_groups(const step_input& in) {
    const __m128i offset = _mm_set1_epi8(static_cast<char>(DIGIT_OFFSET));
    const __m128i low_digits =
        _mm_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, -1, -1, -1, -1);
    const __m128i top_digit =
        _mm_setr_epi8(4, -1, -1, -1, 9, -1, -1, -1, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m128i pair_weights = _mm_set1_epi16(static_cast<short>(1 | DIGIT_BASE << 8));
    const __m128i quad_weights = _mm_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16));
    const __m128i digits = _mm_sub_epi8(in.chars, offset);
    const __m128i pairs = _mm_maddubs_epi16(_mm_shuffle_epi8(digits, low_digits), pair_weights);
    return {_mm_madd_epi16(pairs, quad_weights), _mm_shuffle_epi8(digits, top_digit)};
  }

  // The groups' values modulo 2^32: the top digit adds x65610000 by a 32-bit multiply.
  B90_TARGET_SSE41 static __m128i group_values(const group_parts& parts) {
    return _mm_add_epi32(
        parts.rest, _mm_mullo_epi32(parts.top, _mm_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT))));
  }

  // All ones in the lanes of groups above 2^32 - 1; the fourth lane holds no group.
  B90_TARGET_SSE41 static __m128i overflowing(const group_parts& parts) {
    const __m128i max_top = _mm_set1_epi32(static_cast<int>(MAX_TOP_DIGIT));
    const __m128i max_rest = _mm_set1_epi32(static_cast<int>(MAX_REST_UNDER_MAX_TOP));
    const __m128i over = _mm_or_si128(
        _mm_cmpgt_epi32(parts.top, max_top),
        _mm_and_si128(_mm_cmpeq_epi32(parts.top, max_top), _mm_cmpgt_epi32(parts.rest, max_rest)));
    return _mm_and_si128(over, _mm_setr_epi32(-1, -1, -1, 0));
  }

  // Stores the first three lanes' values, 12 bytes.
  B90_TARGET_SSE41 static void store_three_values(__m128i values, unsigned char* out) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), values);
    const int third = _mm_extract_epi32(values, 2);
    std::memcpy(out + 8, &third, sizeof third);
  }

  // Whether every group of the step has a top digit of 64 or less, so that none is above
  // 2^32 - 1: its top digits against a screen, the rest of its characters let through.
  static constexpr auto STEP_SCREEN = [] {
    std::array<unsigned char, 16> screen{};
    for (std::size_t i = 0; i < 16; ++i) {
      screen[i] = i % GROUP_CHARS == 4 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 127;
    }
    return screen;
  }();

  B90_TARGET_SSE41 static bool screen_step(const step_input& in) {
    const __m128i above = _mm_cmpgt_epi8(in.chars, load(STEP_SCREEN.data()));
    return _mm_testz_si128(above, above);
  }

  using lanes = __m128i;

  B90_TARGET_SSE41 static bool any_lane(const lanes& l) { return !_mm_testz_si128(l, l); }

  B90_TARGET_SSE41 static void decode_input(const step_input& in, unsigned char* out) {
    store_three_values(group_values(three_groups(in)), out);
  }

  B90_TARGET_SSE41 static void overflow_lanes(const step_input& in, lanes& over) {
    over = _mm_or_si128(over, overflowing(three_groups(in)));
  }

  B90_TARGET_SSE41 static void decode_input_noting(const step_input& in, unsigned char* out,
                                                   lanes& over) {
    const group_parts parts = three_groups(in);
    store_three_values(group_values(parts), out);
    over = _mm_or_si128(over, overflowing(parts));
  }

  // Whether a group of the SCREEN_GROUPS at `chars` has a top digit of 65 or more: only such a
  // group can be above 2^32 - 1.
  B90_TARGET_SSE41 static bool may_overflow(const unsigned char* chars) {
    __m128i above = _mm_setzero_si128();
    for (std::size_t i = 0; i < SCREEN_GROUPS * GROUP_CHARS; i += VECTOR) {
      above = _mm_or_si128(above, _mm_cmpgt_epi8(load(chars + i), load(&TOP_DIGIT_SCREEN[i])));
    }
    return !_mm_testz_si128(above, above);
  }

  // ---- Counting ----

  // Each byte counter goes down by one for every digit it sees.
  using counters = __m128i;

  B90_TARGET_SSE41 static void add_digits(const unsigned char* bytes, counters& c) {
    c = _mm_add_epi8(c, digit_bytes(load(bytes)));
  }

  B90_TARGET_SSE41 static std::size_t total(const counters& c) {
    const __m128i sums = _mm_sad_epu8(_mm_sub_epi8(_mm_setzero_si128(), c), _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si64(sums) + _mm_extract_epi64(sums, 1));
  }
};

}  // namespace b90::x86
