// The AVX-512 block type: the steps the loops of lib/generic/ take on 64-byte vectors, a block
// a vector, sixteen groups a step (lib/generic/block.hpp says what each must do). It needs
// AVX-512 F, BW and VL, VBMI for the byte permutes that gather a step's digits, and VBMI2 for
// vpcompressb, which packs a block's digits whatever bytes lie between them.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "x86/avx512_line_stages.hpp"
#include "x86/cpu.hpp"

namespace b90::x86 {

struct avx512 {
  static constexpr std::size_t VECTOR = 64;
  static constexpr std::size_t STEP_GROUPS = 16;
  static constexpr std::size_t STEP_READS = 80;
  // Packing stores a block at a time and the steps load what it stored: a batch much longer than
  // a step, so that those stores are done before the steps that read them come.
  static constexpr std::size_t BATCH_DIGITS = 1280;
  static constexpr bool PACKS_ANY_MASK = true;
  static constexpr std::size_t SHORT_RUN = 160;
  static constexpr std::size_t SHORT_TEXT = 3000;

  B90_TARGET_AVX512 static __m512i load(const unsigned char* bytes) {
    return _mm512_loadu_si512(bytes);
  }

  B90_TARGET_AVX512 static void store(unsigned char* bytes, __m512i v) {
    _mm512_storeu_si512(bytes, v);
  }

  // Digits are the bytes whose distance above '!' is below 90.
  B90_TARGET_AVX512 static __mmask64 digit_mask(__m512i v) {
    return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(DIGIT_OFFSET)),
                                  _mm512_set1_epi8(static_cast<char>(DIGIT_BASE)));
  }

  // The whitespace table of the other x86 block types, in every 16-byte lane: a byte is
  // whitespace when it equals the entry at its low four bits; bytes with the high bit set look up
  // zero.
  B90_TARGET_AVX512 static __mmask64 whitespace_mask(__m512i v) {
    const __m512i table = _mm512_broadcast_i32x4(
        _mm_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0));
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, v), v);
  }

  B90_TARGET_AVX512 static std::uint64_t digits(const unsigned char* block) {
    return _cvtmask64_u64(digit_mask(load(block)));
  }

  B90_TARGET_AVX512 static block_masks classify(const unsigned char* block) {
    const __m512i v = load(block);
    return {_cvtmask64_u64(digit_mask(v)), _cvtmask64_u64(whitespace_mask(v)),
            _cvtmask64_u64(_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')))};
  }

  B90_TARGET_AVX512 static std::uint64_t line_feeds(const unsigned char* block) {
    return _cvtmask64_u64(_mm512_cmpeq_epi8_mask(load(block), _mm512_set1_epi8('\n')));
  }

  // The register form of vpcompressb and a plain store: the form that stores by itself is far
  // slower on some cores.
  B90_TARGET_AVX512 static std::size_t pack(const unsigned char* block, std::uint64_t mask,
                                            unsigned char* out) {
    store(out, _mm512_maskz_compress_epi8(_cvtu64_mask64(mask), load(block)));
    return static_cast<std::size_t>(_mm_popcnt_u64(mask));
  }

  B90_TARGET_AVX512 static void copy_tail(const unsigned char* from, std::size_t n,
                                          unsigned char* to) {
    store(to, _mm512_maskz_loadu_epi8(
                  _cvtu64_mask64(_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(n))), from));
  }

  B90_TARGET_AVX512 static void copy_block(const unsigned char* from, unsigned char* to) {
    store(to, load(from));
  }

  // ---- Groups ----

  // Where each 32-bit lane of a step's two vectors finds its group's characters: digits 0 to 3
  // in its four bytes, digit 4 in its lowest; from two loads, characters [0, 64) and [16, 80),
  // indexed as one 128-byte table.
  struct alignas(64) step_indices {
    unsigned char low[64];
    unsigned char top[64];
  };
  static constexpr step_indices STEP_INDICES = [] {
    step_indices t{};
    const auto at = [](std::size_t c) { return static_cast<unsigned char>(c < 64 ? c : c + 48); };
    for (std::size_t g = 0; g < STEP_GROUPS; ++g) {
      for (std::size_t i = 0; i < 4; ++i) {
        t.low[4 * g + i] = at(GROUP_CHARS * g + i);
        t.top[4 * g + i] = i == 0 ? at(GROUP_CHARS * g + 4) : 0;
      }
    }
    return t;
  }();
  static_assert(STEP_READS == STEP_GROUPS * GROUP_CHARS && STEP_READS - 16 == 64);

  // A step's characters: `head` from its character 0, `tail` from its character 16.
  struct step_input {
    __m512i head;
    __m512i tail;
  };

  B90_TARGET_AVX512 static void load_step(const unsigned char* chars, step_input& in) {
    in.head = load(chars);
    in.tail = load(chars + 16);
  }

  // The bytes of a vector from byte `t` on: none for t >= 64, all for t <= 0.
  B90_TARGET_AVX512 static __mmask64 from_byte(std::ptrdiff_t t) {
    return _cvtu64_mask64(~_bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(t < 0 ? 0 : t)));
  }

  // The vector at `bytes` with `gap` bytes left out after its first `before`: the bytes from
  // `before` on are loaded `gap` further on, the others not at all.
  B90_TARGET_AVX512 static __m512i across_gap(const unsigned char* bytes, std::ptrdiff_t before,
                                              std::size_t gap) {
    return _mm512_mask_loadu_epi8(load(bytes), from_byte(before), bytes + gap);
  }

  B90_TARGET_AVX512 static void load_gap_step(const unsigned char* chars, std::size_t before,
                                              std::size_t gap, step_input& in) {
    const auto b = static_cast<std::ptrdiff_t>(before);
    in.head = across_gap(chars, b, gap);
    in.tail = across_gap(chars + 16, b - 16, gap);
  }

  // The first `bytes` bytes of a vector, all of them from 64 on.
  B90_TARGET_AVX512 static __mmask64 below_byte(std::size_t bytes) {
    return _cvtu64_mask64(
        _bzhi_u64(~std::uint64_t{0}, static_cast<unsigned>(bytes < 64 ? bytes : 64)));
  }

  // A part of a step: its first `groups` groups by masked loads, which read nothing past them,
  // the others of digit 0.
  B90_TARGET_AVX512 static void load_part(const unsigned char* chars, std::size_t groups,
                                          step_input& in) {
    const __m512i zeros = _mm512_set1_epi8(static_cast<char>(ZERO_DIGIT_CHAR));
    const std::size_t size = groups * GROUP_CHARS;
    in.head = _mm512_mask_loadu_epi8(zeros, below_byte(size), chars);
    in.tail = _mm512_mask_loadu_epi8(zeros, below_byte(size > 16 ? size - 16 : 0), chars + 16);
  }

  B90_TARGET_AVX512 static bool input_digits(const step_input& in) {
    return _kortestc_mask64_u8(digit_mask(in.head) & digit_mask(in.tail), _cvtu64_mask64(0)) != 0;
  }

  // A step's groups in two parts, both weighted by the characters, not yet the digits: `rest`,
  // characters 0 to 3 summed with their weights, and `top`, character 4, each in a 32-bit lane.
  struct group_parts {
    __m512i rest;
    __m512i top;
  };

  // What the characters' offset adds to a group's weighted sum, and to its rest.
  static constexpr std::uint32_t REST_OFFSET =
      DIGIT_OFFSET * (1 + DIGIT_BASE + PAIR_WEIGHT + PAIR_WEIGHT * DIGIT_BASE);
  static constexpr std::uint32_t VALUE_OFFSET = REST_OFFSET + DIGIT_OFFSET * TOP_DIGIT_WEIGHT;

  // The bytes of `top` that hold a group's character 4: the lowest of each 32-bit lane.
  static constexpr std::uint64_t TOP_BYTES = 0x1111111111111111;

  // The parts of the groups whose characters 0 to 3 stand in the 32-bit lanes of `low` and
  // character 4 in the lowest byte of the lanes of `top`: two multiply-adds (x90, x8100) sum
  // each group's first four. Characters up to 122: a pair is at most 122 * 91, and the rest fits
  // in 31 bits.
  B90_TARGET_AVX512 static group_parts parts_of(__m512i low, __m512i top) {
    const __m512i pairs = _mm512_maddubs_epi16(low, _mm512_set1_epi16(1 | DIGIT_BASE << 8));
    return {_mm512_madd_epi16(pairs, _mm512_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16))),
            top};
  }

  // Sixteen groups, one in each 32-bit lane: two byte permutes gather them from the 128 bytes of
  // the step's two vectors.
  B90_TARGET_AVX512 static group_parts sixteen_groups(const step_input& in) {
    const __m512i low =
        _mm512_permutex2var_epi8(in.head, _mm512_load_si512(STEP_INDICES.low), in.tail);
    const __m512i top = _mm512_maskz_permutex2var_epi8(
        TOP_BYTES, in.head, _mm512_load_si512(STEP_INDICES.top), in.tail);
    return parts_of(low, top);
  }

  // The groups' values modulo 2^32: the top digit adds x65610000 by a 32-bit multiply.
  B90_TARGET_AVX512 static __m512i group_values(const group_parts& p) {
    const __m512i weighted = _mm512_add_epi32(
        p.rest, _mm512_mullo_epi32(p.top, _mm512_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT))));
    return _mm512_sub_epi32(weighted, _mm512_set1_epi32(static_cast<int>(VALUE_OFFSET)));
  }

  // The lanes of groups above 2^32 - 1: a top digit above 65, or 65 and a rest above 30317295,
  // in characters.
  B90_TARGET_AVX512 static std::uint32_t overflowing(const group_parts& p) {
    const __m512i max_top = _mm512_set1_epi32(static_cast<int>(DIGIT_OFFSET + MAX_TOP_DIGIT));
    const __m512i max_rest =
        _mm512_set1_epi32(static_cast<int>(MAX_REST_UNDER_MAX_TOP + REST_OFFSET));
    const __mmask16 at_max = _mm512_cmpeq_epi32_mask(p.top, max_top);
    return _cvtmask16_u32(_mm512_cmpgt_epu32_mask(p.top, max_top) |
                          _mm512_mask_cmpgt_epu32_mask(at_max, p.rest, max_rest));
  }

  // The largest character of each byte of a step's two vectors that needs no closer look: digit
  // 64 where a group's character 4 stands, and above every character elsewhere.
  static constexpr auto STEP_SCREEN = [] {
    std::array<unsigned char, 128> screen{};
    for (std::size_t i = 0; i < 64; ++i) {
      screen[i] = i % GROUP_CHARS == 4 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 127;
      screen[64 + i] = (i + 16) % GROUP_CHARS == 4 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 127;
    }
    return screen;
  }();

  B90_TARGET_AVX512 static bool screen_step(const step_input& in) {
    return (_cvtmask64_u64(_mm512_cmpgt_epu8_mask(in.head, load(&STEP_SCREEN[0]))) |
            _cvtmask64_u64(_mm512_cmpgt_epu8_mask(in.tail, load(&STEP_SCREEN[64])))) == 0;
  }

  // A bit a group.
  using lanes = std::uint32_t;

  B90_TARGET_AVX512 static bool any_lane(const lanes& l) { return l != 0; }

  B90_TARGET_AVX512 static void decode_input(const step_input& in, unsigned char* out) {
    store(out, group_values(sixteen_groups(in)));
  }

  // The bytes of a part's groups alone, by a masked store.
  B90_TARGET_AVX512 static void decode_input_part(const step_input& in, std::size_t groups,
                                                  unsigned char* out) {
    _mm512_mask_storeu_epi8(out, below_byte(groups * GROUP_BYTES),
                            group_values(sixteen_groups(in)));
  }

  B90_TARGET_AVX512 static void overflow_lanes(const step_input& in, lanes& over) {
    over |= overflowing(sixteen_groups(in));
  }

  B90_TARGET_AVX512 static void decode_input_noting(const step_input& in, unsigned char* out,
                                                    lanes& over) {
    const group_parts p = sixteen_groups(in);
    store(out, group_values(p));
    over |= overflowing(p);
  }

  // Whether a group of the SCREEN_GROUPS at `chars` has a top digit of 65 or more: two vectors
  // and a half.
  B90_TARGET_AVX512 static bool may_overflow(const unsigned char* chars) {
    static_assert(SCREEN_GROUPS * GROUP_CHARS == 2 * 64 + 32);
    const __mmask64 a = _mm512_cmpgt_epu8_mask(load(chars), load(&TOP_DIGIT_SCREEN[0]));
    const __mmask64 b = _mm512_cmpgt_epu8_mask(load(chars + 64), load(&TOP_DIGIT_SCREEN[64]));
    const __mmask32 c = _mm256_cmpgt_epu8_mask(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chars + 128)),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&TOP_DIGIT_SCREEN[128])));
    return (_cvtmask64_u64(a) | _cvtmask64_u64(b) | _cvtmask32_u32(c)) != 0;
  }

  // ---- Stages of lines (avx512_line_stages.hpp) ----

  B90_TARGET_AVX512 static stage_shape line_stage_shape(std::size_t period, std::size_t gap) {
    return avx512_stage_shape(period, gap);
  }

  // Takes up to `stages` stages of lines from `text`, their bytes to `out` with WRITES, each
  // proven digits where they should be, the plan's gap (`gap_bytes` under `gap_mask`) between
  // its lines, and with RANGES its groups in range; returns how many it took. The stage that
  // stops it has stored its bytes all the same, with WRITES.
  template <bool WRITES, bool RANGES>
  B90_TARGET_AVX512 static std::size_t take_line_stages(std::size_t period, std::size_t gap,
                                                        const unsigned char* text,
                                                        std::size_t stages, std::uint64_t gap_bytes,
                                                        std::uint64_t gap_mask,
                                                        unsigned char* out) {
    return avx512_take_stages<avx512, WRITES, RANGES>(period, gap, text, stages, gap_bytes,
                                                      gap_mask, out);
  }

  // ---- Counting ----

  // Byte counters, each up by one for every digit it sees: 90 less a byte's distance above '!',
  // saturated, is at least 1 for a digit and 0 for any other byte. Vector instructions only:
  // here that costs less than a compare into a mask and a masked add, or a popcount of the mask.
  using counters = __m512i;

  B90_TARGET_AVX512 static void add_digits(const unsigned char* bytes, counters& c) {
    const __m512i distance = _mm512_sub_epi8(load(bytes), _mm512_set1_epi8(DIGIT_OFFSET));
    const __m512i below = _mm512_subs_epu8(_mm512_set1_epi8(DIGIT_BASE), distance);
    c = _mm512_add_epi8(c, _mm512_min_epu8(below, _mm512_set1_epi8(1)));
  }

  B90_TARGET_AVX512 static std::size_t total(const counters& c) {
    return static_cast<std::size_t>(
        _mm512_reduce_add_epi64(_mm512_sad_epu8(c, _mm512_setzero_si512())));
  }
};

}  // namespace b90::x86
