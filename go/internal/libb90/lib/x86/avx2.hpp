// The AVX2 block type: the steps the loops of lib/generic/ take on 32-byte vectors, two to a
// block, eight groups a step (lib/generic/block.hpp says what each must do).
#pragma once

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "generic/left_pack.hpp"
#include "x86/cpu.hpp"
#include "x86/line_stages.hpp"
#include "x86/sse41.hpp"

namespace b90::x86 {

struct avx2 {
  static constexpr std::size_t VECTOR = 32;
  static constexpr std::size_t STEP_GROUPS = 8;
  static constexpr std::size_t STEP_READS = 40;
  static constexpr bool PACKS_ANY_MASK = false;
  static constexpr std::size_t SHORT_RUN = 900;
  static constexpr std::size_t SHORT_TEXT = 2600;
  static constexpr std::size_t BATCH_DIGITS = 1280;

  B90_TARGET_AVX2 static __m256i load(const unsigned char* bytes) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  }

  B90_TARGET_AVX2 static void store(unsigned char* bytes, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), v);
  }

  // Digits as all-ones bytes. Adding 95 maps the digits 33..122 onto -128..-39, so one signed
  // compare finds them.
  B90_TARGET_AVX2 static __m256i digit_bytes(__m256i v) {
    const __m256i shift = _mm256_set1_epi8(static_cast<char>(128 - DIGIT_OFFSET));
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(-128 + static_cast<int>(DIGIT_BASE)));
    return _mm256_cmpgt_epi8(limit, _mm256_add_epi8(v, shift));
  }

  // The bytes the check allows between digits (sse41.hpp has the table).
  B90_TARGET_AVX2 static __m256i whitespace_bytes(__m256i v) {
    const __m256i table = _mm256_broadcastsi128_si256(sse41::whitespace_table());
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v);
  }

  B90_TARGET_AVX2 static std::uint64_t bits(__m256i low, __m256i high) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
  }

  B90_TARGET_AVX2 static std::uint64_t digits(const unsigned char* block) {
    return bits(digit_bytes(load(block)), digit_bytes(load(block + 32)));
  }

  B90_TARGET_AVX2 static block_masks classify(const unsigned char* block) {
    const __m256i low = load(block);
    const __m256i high = load(block + 32);
    const __m256i feed = _mm256_set1_epi8('\n');
    return {bits(digit_bytes(low), digit_bytes(high)),
            bits(whitespace_bytes(low), whitespace_bytes(high)),
            bits(_mm256_cmpeq_epi8(low, feed), _mm256_cmpeq_epi8(high, feed))};
  }

  B90_TARGET_AVX2 static std::uint64_t line_feeds(const unsigned char* block) {
    const __m256i feed = _mm256_set1_epi8('\n');
    return bits(_mm256_cmpeq_epi8(load(block), feed), _mm256_cmpeq_epi8(load(block + 32), feed));
  }

  // The vector without its byte at `position`, the bytes behind it moved down by one.
  B90_TARGET_AVX2 static __m256i drop_byte(__m256i v, unsigned position) {
    const __m256i upper_lane_down = _mm256_permute2x128_si256(v, v, 0x81);
    const __m256i shifted = _mm256_alignr_epi8(upper_lane_down, v, 1);
    const __m256i indices =
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                         21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i behind =
        _mm256_cmpgt_epi8(indices, _mm256_set1_epi8(static_cast<char>(position - 1)));
    return _mm256_blendv_epi8(v, shifted, behind);
  }

  // The bytes of `v` marked in `mask` to `out`, in order; writes up to 32 bytes there.
  B90_TARGET_AVX2 static unsigned pack_vector(__m256i v, std::uint32_t mask, unsigned char* out) {
    if (mask == 0xFFFFFFFF) [[likely]] {
      store(out, v);
      return 32;
    }
    if (const std::uint32_t skipped = ~mask; (skipped & (skipped - 1)) == 0) {
      // One skipped byte, as in text in lines: cheaper than packing by table.
      store(out, drop_byte(v, static_cast<unsigned>(__builtin_ctz(skipped))));
      return 31;
    }
    const unsigned low = sse41::pack_vector(_mm256_castsi256_si128(v), mask & 0xFFFF, out);
    return low + sse41::pack_vector(_mm256_extracti128_si256(v, 1), mask >> 16, out + low);
  }

  B90_TARGET_AVX2 static std::size_t pack(const unsigned char* block, std::uint64_t mask,
                                          unsigned char* out) {
    const unsigned low = pack_vector(load(block), static_cast<std::uint32_t>(mask), out);
    return low + pack_vector(load(block + 32), static_cast<std::uint32_t>(mask >> 32), out + low);
  }

  B90_TARGET_AVX2 static void copy_tail(const unsigned char* from, std::size_t n,
                                        unsigned char* to) {
    for (std::size_t at = 0; at < BLOCK; at += 32) {
      __m256i v = _mm256_setzero_si256();
      if (at + 32 <= n) {
        v = load(from + at);
      } else if (at + 16 <= n) {
        v = _mm256_set_m128i(sse41::load_short(from + at + 16, n - at - 16),
                             sse41::load(from + at));
      } else if (at < n) {
        v = _mm256_zextsi128_si256(sse41::load_short(from + at, n - at));
      }
      store(to + at, v);
    }
  }

  // Copies a block, all its bytes loaded before any is stored.
  B90_TARGET_AVX2 static void copy_block(const unsigned char* from, unsigned char* to) {
    const __m256i low = load(from);
    const __m256i high = load(from + 32);
    store(to, low);
    store(to + 32, high);
  }

  // ---- Groups ----

  struct group_parts {
    __m256i rest;  // digits 0 to 3, below 65610000
    __m256i top;   // digit 4
  };

  // A step's characters: `head` from its character 0, `tail` from its character 8. Each lane
  // of the step takes its first two groups from `head` and its last two from `tail`.
  struct step_input {
    __m256i head;
    __m256i tail;
  };

  B90_TARGET_AVX2 static void load_step(const unsigned char* chars, step_input& in) {
    in.head = load(chars);
    in.tail = load(chars + 8);
  }

  // All ones from byte `t` of a vector on: 32 bytes of SLIDE from 64 - t, for -32 <= t <= 64.
  static constexpr auto SLIDE = [] {
    std::array<unsigned char, 128> slide{};
    for (std::size_t i = 64; i < slide.size(); ++i) {
      slide[i] = 0xFF;
    }
    return slide;
  }();

  // The vector at `bytes` with `gap` bytes left out after its first `before`.
  B90_TARGET_AVX2 static __m256i across_gap(const unsigned char* bytes, std::ptrdiff_t before,
                                            std::size_t gap) {
    const __m256i after = load(&SLIDE[static_cast<std::size_t>(64 - before)]);
    return _mm256_blendv_epi8(load(bytes), load(bytes + gap), after);
  }

  B90_TARGET_AVX2 static void load_gap_step(const unsigned char* chars, std::size_t before,
                                            std::size_t gap, step_input& in) {
    const auto b = static_cast<std::ptrdiff_t>(before);
    in.head = across_gap(chars, b, gap);
    in.tail = across_gap(chars + 8, b - 8, gap);
  }

  B90_TARGET_AVX2 static bool input_digits(const step_input& in) {
    return _mm256_movemask_epi8(_mm256_and_si256(digit_bytes(in.head), digit_bytes(in.tail))) == -1;
  }

  // Eight groups, one in each 32-bit lane, from the 40 characters of a step. The first four
  // digits of a group are summed by two multiply-adds (x90, x8100).
  B90_TARGET_AVX2 static group_parts eight_groups(const step_input& in) {
    constexpr char X = -1;  // a zero byte
    const __m256i low_from_head =
        _mm256_setr_epi8(0, 1, 2, 3, 5, 6, 7, 8, X, X, X, X, X, X, X, X,  //
                         4, 5, 6, 7, 9, 10, 11, 12, X, X, X, X, X, X, X, X);
    const __m256i low_from_tail =
        _mm256_setr_epi8(X, X, X, X, X, X, X, X, 2, 3, 4, 5, 7, 8, 9, 10,  //
                         X, X, X, X, X, X, X, X, 6, 7, 8, 9, 11, 12, 13, 14);
    const __m256i top_from_head =
        _mm256_setr_epi8(4, X, X, X, 9, X, X, X, X, X, X, X, X, X, X, X,  //
                         8, X, X, X, 13, X, X, X, X, X, X, X, X, X, X, X);
    const __m256i top_from_tail =
        _mm256_setr_epi8(X, X, X, X, X, X, X, X, 6, X, X, X, 11, X, X, X,  //
                         X, X, X, X, X, X, X, X, 10, X, X, X, 15, X, X, X);
    constexpr int TAIL_LANES = 0b11001100;
    const __m256i digit_offset = _mm256_set1_epi8(static_cast<char>(DIGIT_OFFSET));
    const __m256i top_offset = _mm256_set1_epi32(static_cast<int>(DIGIT_OFFSET));
    const __m256i pair_weights = _mm256_set1_epi16(static_cast<short>(1 | DIGIT_BASE << 8));
    const __m256i quad_weights = _mm256_set1_epi32(static_cast<int>(1 | PAIR_WEIGHT << 16));
    const __m256i low_chars =
        _mm256_blend_epi32(_mm256_shuffle_epi8(in.head, low_from_head),
                           _mm256_shuffle_epi8(in.tail, low_from_tail), TAIL_LANES);
    const __m256i top_chars =
        _mm256_blend_epi32(_mm256_shuffle_epi8(in.head, top_from_head),
                           _mm256_shuffle_epi8(in.tail, top_from_tail), TAIL_LANES);
    const __m256i pairs =
        _mm256_maddubs_epi16(_mm256_sub_epi8(low_chars, digit_offset), pair_weights);
    return {_mm256_madd_epi16(pairs, quad_weights), _mm256_sub_epi32(top_chars, top_offset)};
  }

  // The groups' values modulo 2^32: the top digit adds x65610000 by a 32-bit multiply.
  B90_TARGET_AVX2 static __m256i group_values(const group_parts& parts) {
    return _mm256_add_epi32(
        parts.rest,
        _mm256_mullo_epi32(parts.top, _mm256_set1_epi32(static_cast<int>(TOP_DIGIT_WEIGHT))));
  }

  // All ones in the lanes of groups above 2^32 - 1.
  B90_TARGET_AVX2 static __m256i overflowing(const group_parts& parts) {
    const __m256i max_top = _mm256_set1_epi32(static_cast<int>(MAX_TOP_DIGIT));
    const __m256i max_rest = _mm256_set1_epi32(static_cast<int>(MAX_REST_UNDER_MAX_TOP));
    return _mm256_or_si256(_mm256_cmpgt_epi32(parts.top, max_top),
                           _mm256_and_si256(_mm256_cmpeq_epi32(parts.top, max_top),
                                            _mm256_cmpgt_epi32(parts.rest, max_rest)));
  }

  // Whether every group of the step has a top digit of 64 or less, so that none is above
  // 2^32 - 1: its top digits against a screen, the rest of its characters let through.
  static constexpr auto STEP_SCREEN = [] {
    std::array<unsigned char, 64> screen{};
    for (std::size_t i = 0; i < 32; ++i) {
      screen[i] = i % GROUP_CHARS == 4 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 127;
      screen[32 + i] = (i + 8) % GROUP_CHARS == 4 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 127;
    }
    return screen;
  }();

  B90_TARGET_AVX2 static bool screen_step(const step_input& in) {
    const __m256i above = _mm256_or_si256(_mm256_cmpgt_epi8(in.head, load(&STEP_SCREEN[0])),
                                          _mm256_cmpgt_epi8(in.tail, load(&STEP_SCREEN[32])));
    return _mm256_testz_si256(above, above);
  }

  using lanes = __m256i;

  B90_TARGET_AVX2 static bool any_lane(const lanes& l) { return !_mm256_testz_si256(l, l); }

  B90_TARGET_AVX2 static void decode_input(const step_input& in, unsigned char* out) {
    store(out, group_values(eight_groups(in)));
  }

  B90_TARGET_AVX2 static void overflow_lanes(const step_input& in, lanes& over) {
    over = _mm256_or_si256(over, overflowing(eight_groups(in)));
  }

  B90_TARGET_AVX2 static void decode_input_noting(const step_input& in, unsigned char* out,
                                                  lanes& over) {
    const group_parts parts = eight_groups(in);
    store(out, group_values(parts));
    over = _mm256_or_si256(over, overflowing(parts));
  }

  // Whether a group of the SCREEN_GROUPS at `chars` has a top digit of 65 or more: only such a
  // group can be above 2^32 - 1.
  B90_TARGET_AVX2 static bool may_overflow(const unsigned char* chars) {
    __m256i above = _mm256_setzero_si256();
    for (std::size_t i = 0; i < SCREEN_GROUPS * GROUP_CHARS; i += VECTOR) {
      above =
          _mm256_or_si256(above, _mm256_cmpgt_epi8(load(chars + i), load(&TOP_DIGIT_SCREEN[i])));
    }
    return !_mm256_testz_si256(above, above);
  }

  // ---- Stages of lines (line_stages.hpp) ----

  B90_TARGET_AVX2 static stage_shape line_stage_shape(std::size_t period, std::size_t gap) {
    stage_shape shape{0, 0, 0};
    with_line_stages(period, gap, [&](auto stages) {
      using layout = typename decltype(stages)::layout;
      shape = {layout::LINES, layout::TEXT, layout::DATA};
    });
    return shape;
  }

  // Takes up to `stages` stages of lines from `text`, their bytes to `out` with WRITES, each
  // proven digits where they should be, the plan's gap (`gap_bytes` under `gap_mask`) between
  // its lines, and with RANGES its groups in range; returns how many it took. The stage that
  // stops it has stored its bytes all the same, with WRITES.
  template <bool WRITES, bool RANGES>
  B90_TARGET_AVX2 static std::size_t take_line_stages(std::size_t period, std::size_t gap,
                                                      const unsigned char* text, std::size_t stages,
                                                      std::uint64_t gap_bytes,
                                                      std::uint64_t gap_mask, unsigned char* out) {
    std::size_t taken = 0;
    with_line_stages(period, gap, [&](auto s) {
      taken = decltype(s)::template run<stage_run<WRITES, RANGES>>(text, stages, gap_bytes,
                                                                   gap_mask, out);
    });
    return taken;
  }

  // ---- Counting ----

  // Each byte counter goes down by one for every digit it sees.
  using counters = __m256i;

  B90_TARGET_AVX2 static void add_digits(const unsigned char* bytes, counters& c) {
    c = _mm256_add_epi8(c, digit_bytes(load(bytes)));
  }

  B90_TARGET_AVX2 static std::size_t total(const counters& c) {
    const __m256i sums =
        _mm256_sad_epu8(_mm256_sub_epi8(_mm256_setzero_si256(), c), _mm256_setzero_si256());
    const __m128i halves =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<std::size_t>(_mm_cvtsi128_si64(halves) + _mm_extract_epi64(halves, 1));
  }
};

}  // namespace b90::x86
