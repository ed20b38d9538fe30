// The SIMD128 block type, for WebAssembly, whose module either has SIMD128 throughout or is
// refused by its host: the steps the loops of lib/generic/ take on 16-byte vectors, four to a
// block, four groups a step (lib/generic/block.hpp says what each must do).
#pragma once

#include <wasm_simd128.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "generic/left_pack.hpp"

namespace b90::wasm {

struct simd128 {
  static constexpr std::size_t VECTOR = 16;
  static constexpr std::size_t STEP_GROUPS = 4;
  static constexpr std::size_t STEP_READS = 20;
  static constexpr bool PACKS_ANY_MASK = false;
  static constexpr std::size_t SHORT_RUN = 600;
  static constexpr std::size_t SHORT_TEXT = 1400;
  static constexpr std::size_t BATCH_DIGITS = 640;

  // Digits as all-ones bytes: c - 33 below 90, unsigned.
  static v128_t digit_bytes(v128_t v) {
    return wasm_u8x16_lt(wasm_i8x16_sub(v, wasm_u8x16_splat(DIGIT_OFFSET)),
                         wasm_u8x16_splat(DIGIT_BASE));
  }

  // Whitespace as all-ones bytes: the entry at a byte's low four bits is the one whitespace byte
  // with those bits, so a byte is whitespace when it equals its entry. The other entries are 0,
  // which no byte with those low bits equals (an entry of 255 would let 0xFF pass).
  static v128_t whitespace_bytes(v128_t v) {
    const v128_t table = wasm_u8x16_make(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0);
    return wasm_i8x16_eq(wasm_i8x16_swizzle(table, wasm_v128_and(v, wasm_u8x16_splat(0x0F))), v);
  }

  static std::uint64_t bits(v128_t a, v128_t b, v128_t c, v128_t d) {
    const auto m = [](v128_t v) {
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(wasm_i8x16_bitmask(v)));
    };
    return m(a) | m(b) << 16 | m(c) << 32 | m(d) << 48;
  }

  static std::uint64_t digits(const unsigned char* block) {
    return bits(digit_bytes(wasm_v128_load(block)), digit_bytes(wasm_v128_load(block + 16)),
                digit_bytes(wasm_v128_load(block + 32)), digit_bytes(wasm_v128_load(block + 48)));
  }

  static block_masks classify(const unsigned char* block) {
    const v128_t v[4] = {wasm_v128_load(block), wasm_v128_load(block + 16),
                         wasm_v128_load(block + 32), wasm_v128_load(block + 48)};
    const v128_t feed = wasm_u8x16_splat('\n');
    return {bits(digit_bytes(v[0]), digit_bytes(v[1]), digit_bytes(v[2]), digit_bytes(v[3])),
            bits(whitespace_bytes(v[0]), whitespace_bytes(v[1]), whitespace_bytes(v[2]),
                 whitespace_bytes(v[3])),
            bits(wasm_i8x16_eq(v[0], feed), wasm_i8x16_eq(v[1], feed), wasm_i8x16_eq(v[2], feed),
                 wasm_i8x16_eq(v[3], feed))};
  }

  static std::uint64_t line_feeds(const unsigned char* block) {
    const v128_t feed = wasm_u8x16_splat('\n');
    return bits(wasm_i8x16_eq(wasm_v128_load(block), feed),
                wasm_i8x16_eq(wasm_v128_load(block + 16), feed),
                wasm_i8x16_eq(wasm_v128_load(block + 32), feed),
                wasm_i8x16_eq(wasm_v128_load(block + 48), feed));
  }

  // The bytes of `v` marked in `mask` to `out`, in order; writes up to 16 bytes there.
  static std::size_t pack_vector(v128_t v, unsigned mask, unsigned char* out) {
    if (mask == 0xFFFF) {
      wasm_v128_store(out, v);
      return 16;
    }
    const unsigned low = mask & 0xFF;
    const unsigned high = mask >> 8;
    // Each half's digits to the front of its half; the high half's indices point past the low's.
    const v128_t indices =
        wasm_u64x2_make(LEFT_PACK_INDICES[low], LEFT_PACK_INDICES[high] + 0x0808080808080808);
    const v128_t packed = wasm_i8x16_swizzle(v, indices);
    const auto low_count = static_cast<std::size_t>(__builtin_popcount(low));
    wasm_v128_store64_lane(out, packed, 0);
    wasm_v128_store64_lane(out + low_count, packed, 1);
    return low_count + static_cast<std::size_t>(__builtin_popcount(high));
  }

  static std::size_t pack(const unsigned char* block, std::uint64_t mask, unsigned char* out) {
    std::size_t count = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      count += pack_vector(wasm_v128_load(block + 16 * k),
                           static_cast<unsigned>(mask >> (16 * k)) & 0xFFFF, out + count);
    }
    return count;
  }

  // The first `n` bytes at `from`, n at most 16, zeros after them, reading nothing past them.
  static v128_t load_short(const unsigned char* from, std::size_t n) {
    const short_words w = short_words_of(from, n);
    return wasm_i8x16_swizzle(wasm_u64x2_make(w.low, w.high), wasm_v128_load(w.indices));
  }

  static void copy_tail(const unsigned char* from, std::size_t n, unsigned char* to) {
    for (std::size_t at = 0; at < BLOCK; at += 16) {
      wasm_v128_store(to + at, at + 16 <= n ? wasm_v128_load(from + at)
                               : at < n     ? load_short(from + at, n - at)
                                            : wasm_i64x2_const(0, 0));
    }
  }

  // Copies a block, all its bytes loaded before any is stored.
  static void copy_block(const unsigned char* from, unsigned char* to) {
    const v128_t v[4] = {wasm_v128_load(from), wasm_v128_load(from + 16), wasm_v128_load(from + 32),
                         wasm_v128_load(from + 48)};
    for (std::size_t k = 0; k < 4; ++k) {
      wasm_v128_store(to + 16 * k, v[k]);
    }
  }

  // ---- Groups ----

  struct group_parts {
    v128_t rest;  // digits 0 to 3, below 65610000
    v128_t top;   // digit 4
  };

  // A step's characters, 0 to 15 and 4 to 19.
  struct step_input {
    v128_t first;
    v128_t second;
  };

  static void load_step(const unsigned char* chars, step_input& in) {
    in.first = wasm_v128_load(chars);
    in.second = wasm_v128_load(chars + 4);
  }

  // All ones from byte `t` of a vector on: 16 bytes of SLIDE from 32 - t, for -16 <= t <= 32.
  static constexpr auto SLIDE = [] {
    std::array<unsigned char, 64> slide{};
    for (std::size_t i = 32; i < slide.size(); ++i) {
      slide[i] = 0xFF;
    }
    return slide;
  }();

  static v128_t across_gap(const unsigned char* bytes, std::ptrdiff_t before, std::size_t gap) {
    return wasm_v128_bitselect(wasm_v128_load(bytes + gap), wasm_v128_load(bytes),
                               wasm_v128_load(&SLIDE[static_cast<std::size_t>(32 - before)]));
  }

  static void load_gap_step(const unsigned char* chars, std::size_t before, std::size_t gap,
                            step_input& in) {
    const auto b = static_cast<std::ptrdiff_t>(before);
    in.first = across_gap(chars, b, gap);
    in.second = across_gap(chars + 4, b - 4, gap);
  }

  static bool input_digits(const step_input& in) {
    return wasm_i8x16_all_true(wasm_v128_and(digit_bytes(in.first), digit_bytes(in.second)));
  }

  // Four groups, gathered by shuffles of the two. Digits 0 to 3 pair up by x90 in 16-bit
  // lanes, the pairs by x8100 in 32-bit lanes.
  static group_parts four_groups(const step_input& in) {
    const v128_t digits = wasm_i8x16_sub(wasm_i8x16_shuffle(in.first, in.second, 0, 1, 2, 3, 5, 6,
                                                            7, 8, 10, 11, 12, 13, 15, 28, 29, 30),
                                         wasm_u8x16_splat(DIGIT_OFFSET));
    // Each 32-bit lane keeps just the fifth character of its group.
    const v128_t fifth =
        wasm_i8x16_shuffle(in.first, in.second, 4, 0, 0, 0, 9, 0, 0, 0, 14, 0, 0, 0, 31, 0, 0, 0);
    const v128_t top = wasm_i32x4_sub(wasm_v128_and(fifth, wasm_u32x4_splat(0xFF)),
                                      wasm_u32x4_splat(DIGIT_OFFSET));
    const v128_t pairs =
        wasm_i16x8_add(wasm_v128_and(digits, wasm_u16x8_splat(0xFF)),
                       wasm_i16x8_mul(wasm_u16x8_shr(digits, 8), wasm_u16x8_splat(DIGIT_BASE)));
    const v128_t rest =
        wasm_i32x4_add(wasm_v128_and(pairs, wasm_u32x4_splat(0xFFFF)),
                       wasm_i32x4_mul(wasm_u32x4_shr(pairs, 16), wasm_u32x4_splat(PAIR_WEIGHT)));
    return {rest, top};
  }

  // The groups' values modulo 2^32.
  static v128_t group_values(const group_parts& parts) {
    return wasm_i32x4_add(parts.rest,
                          wasm_i32x4_mul(parts.top, wasm_u32x4_splat(TOP_DIGIT_WEIGHT)));
  }

  // All ones in the lanes of groups above 2^32 - 1.
  static v128_t overflowing(const group_parts& parts) {
    const v128_t max_top = wasm_u32x4_splat(MAX_TOP_DIGIT);
    return wasm_v128_or(
        wasm_u32x4_gt(parts.top, max_top),
        wasm_v128_and(wasm_i32x4_eq(parts.top, max_top),
                      wasm_u32x4_gt(parts.rest, wasm_u32x4_splat(MAX_REST_UNDER_MAX_TOP))));
  }

  // Whether every group of the step has a top digit of 64 or less, so that none is above
  // 2^32 - 1: its top digits against a screen, the rest of its characters let through.
  static constexpr auto STEP_SCREEN = [] {
    std::array<unsigned char, 32> screen{};
    for (std::size_t i = 0; i < 16; ++i) {
      screen[i] = i % GROUP_CHARS == 4 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 255;
      screen[16 + i] = (i + 4) % GROUP_CHARS == 4 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 255;
    }
    return screen;
  }();

  static bool screen_step(const step_input& in) {
    return !wasm_v128_any_true(
        wasm_v128_or(wasm_u8x16_gt(in.first, wasm_v128_load(&STEP_SCREEN[0])),
                     wasm_u8x16_gt(in.second, wasm_v128_load(&STEP_SCREEN[16]))));
  }

  using lanes = v128_t;

  static bool any_lane(const lanes& l) { return wasm_v128_any_true(l); }

  static void decode_input(const step_input& in, unsigned char* out) {
    wasm_v128_store(out, group_values(four_groups(in)));
  }

  static void overflow_lanes(const step_input& in, lanes& over) {
    over = wasm_v128_or(over, overflowing(four_groups(in)));
  }

  static void decode_input_noting(const step_input& in, unsigned char* out, lanes& over) {
    const group_parts parts = four_groups(in);
    wasm_v128_store(out, group_values(parts));
    over = wasm_v128_or(over, overflowing(parts));
  }

  static bool may_overflow(const unsigned char* chars) {
    v128_t above = wasm_i8x16_splat(0);
    for (std::size_t i = 0; i < SCREEN_GROUPS * GROUP_CHARS; i += VECTOR) {
      above = wasm_v128_or(
          above, wasm_u8x16_gt(wasm_v128_load(chars + i), wasm_v128_load(&TOP_DIGIT_SCREEN[i])));
    }
    return wasm_v128_any_true(above);
  }

  // ---- Counting ----

  // Each byte counter goes up by one for every digit it sees.
  using counters = v128_t;

  static void add_digits(const unsigned char* bytes, counters& c) {
    c = wasm_i8x16_sub(c, digit_bytes(wasm_v128_load(bytes)));
  }

  static std::size_t total(const counters& c) {
    const v128_t sums = wasm_u32x4_extadd_pairwise_u16x8(wasm_u16x8_extadd_pairwise_u8x16(c));
    return wasm_u32x4_extract_lane(sums, 0) + wasm_u32x4_extract_lane(sums, 1) +
           wasm_u32x4_extract_lane(sums, 2) + wasm_u32x4_extract_lane(sums, 3);
  }
};

}  // namespace b90::wasm
