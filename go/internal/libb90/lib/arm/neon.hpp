// The NEON block type, for aarch64, where NEON is always there: the steps the loops of
// lib/generic/ take on 16-byte vectors, four to a block, four groups a step
// (lib/generic/block.hpp says what each must do).
#pragma once

#include <arm_neon.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "format/format.hpp"
#include "generic/block.hpp"
#include "generic/left_pack.hpp"

namespace b90::arm {

struct neon {
  static constexpr std::size_t VECTOR = 16;
  static constexpr std::size_t STEP_GROUPS = 4;
  static constexpr std::size_t STEP_READS = 20;
  static constexpr bool PACKS_ANY_MASK = false;
  static constexpr std::size_t SHORT_RUN = 512;
  static constexpr std::size_t SHORT_TEXT = 2048;
  static constexpr std::size_t BATCH_DIGITS = 640;

  // Digits as all-ones bytes: c - 33 below 90, unsigned.
  static uint8x16_t digit_bytes(uint8x16_t v) {
    return vcltq_u8(vsubq_u8(v, vdupq_n_u8(DIGIT_OFFSET)), vdupq_n_u8(DIGIT_BASE));
  }

  // Whitespace as all-ones bytes: the entry at a byte's low four bits is the one whitespace byte
  // with those bits, so a byte is whitespace when it equals its entry. The other entries are 0,
  // which no byte with those low bits equals (an entry of 255 would let 0xFF pass).
  static uint8x16_t whitespace_bytes(uint8x16_t v) {
    const uint8x16_t table = {' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', 0, 0, '\r', 0, 0};
    return vceqq_u8(vqtbl1q_u8(table, vandq_u8(v, vdupq_n_u8(0x0F))), v);
  }

  // Bit i of the mask for byte i of four all-ones-or-zero vectors, by pairwise adds of their
  // bits.
  static std::uint64_t bits(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
    const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t ab = vpaddq_u8(vandq_u8(a, bit), vandq_u8(b, bit));
    const uint8x16_t cd = vpaddq_u8(vandq_u8(c, bit), vandq_u8(d, bit));
    const uint8x16_t all = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(all, all)), 0);
  }

  static std::uint64_t digits(const unsigned char* block) {
    return bits(digit_bytes(vld1q_u8(block)), digit_bytes(vld1q_u8(block + 16)),
                digit_bytes(vld1q_u8(block + 32)), digit_bytes(vld1q_u8(block + 48)));
  }

  static block_masks classify(const unsigned char* block) {
    const uint8x16_t v[4] = {vld1q_u8(block), vld1q_u8(block + 16), vld1q_u8(block + 32),
                             vld1q_u8(block + 48)};
    const uint8x16_t feed = vdupq_n_u8('\n');
    return {bits(digit_bytes(v[0]), digit_bytes(v[1]), digit_bytes(v[2]), digit_bytes(v[3])),
            bits(whitespace_bytes(v[0]), whitespace_bytes(v[1]), whitespace_bytes(v[2]),
                 whitespace_bytes(v[3])),
            bits(vceqq_u8(v[0], feed), vceqq_u8(v[1], feed), vceqq_u8(v[2], feed),
                 vceqq_u8(v[3], feed))};
  }

  static std::uint64_t line_feeds(const unsigned char* block) {
    const uint8x16_t feed = vdupq_n_u8('\n');
    return bits(vceqq_u8(vld1q_u8(block), feed), vceqq_u8(vld1q_u8(block + 16), feed),
                vceqq_u8(vld1q_u8(block + 32), feed), vceqq_u8(vld1q_u8(block + 48), feed));
  }

  // The bytes of `v` marked in `mask` to `out`, in order; writes up to 16 bytes there.
  static std::size_t pack_vector(uint8x16_t v, unsigned mask, unsigned char* out) {
    if (mask == 0xFFFF) {
      vst1q_u8(out, v);
      return 16;
    }
    const unsigned low = mask & 0xFF;
    const unsigned high = mask >> 8;
    vst1_u8(out, vtbl1_u8(vget_low_u8(v), vcreate_u8(LEFT_PACK_INDICES[low])));
    const auto low_count = static_cast<std::size_t>(__builtin_popcount(low));
    vst1_u8(out + low_count, vtbl1_u8(vget_high_u8(v), vcreate_u8(LEFT_PACK_INDICES[high])));
    return low_count + static_cast<std::size_t>(__builtin_popcount(high));
  }

  static std::size_t pack(const unsigned char* block, std::uint64_t mask, unsigned char* out) {
    std::size_t count = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      count += pack_vector(vld1q_u8(block + 16 * k),
                           static_cast<unsigned>(mask >> (16 * k)) & 0xFFFF, out + count);
    }
    return count;
  }

  // The first `n` bytes at `from`, n at most 16, zeros after them, reading nothing past them.
  static uint8x16_t load_short(const unsigned char* from, std::size_t n) {
    const short_words w = short_words_of(from, n);
    return vqtbl1q_u8(vcombine_u8(vcreate_u8(w.low), vcreate_u8(w.high)), vld1q_u8(w.indices));
  }

  static void copy_tail(const unsigned char* from, std::size_t n, unsigned char* to) {
    for (std::size_t at = 0; at < BLOCK; at += 16) {
      vst1q_u8(to + at, at + 16 <= n ? vld1q_u8(from + at)
                        : at < n     ? load_short(from + at, n - at)
                                     : vdupq_n_u8(0));
    }
  }

  // Copies a block, all its bytes loaded before any is stored.
  static void copy_block(const unsigned char* from, unsigned char* to) {
    const uint8x16x4_t v = vld1q_u8_x4(from);
    vst1q_u8_x4(to, v);
  }

  // ---- Groups ----

  struct group_parts {
    uint32x4_t rest;  // digits 0 to 3, below 65610000
    uint32x4_t top;   // digit 4
  };

  // A step's characters, 0 to 15 and 4 to 19, looked up as one 32-byte table.
  struct step_input {
    uint8x16x2_t table;
  };

  static void load_step(const unsigned char* chars, step_input& in) {
    in.table = {{vld1q_u8(chars), vld1q_u8(chars + 4)}};
  }

  // All ones from byte `t` of a vector on: 16 bytes of SLIDE from 32 - t, for -16 <= t <= 32.
  static constexpr auto SLIDE = [] {
    std::array<unsigned char, 64> slide{};
    for (std::size_t i = 32; i < slide.size(); ++i) {
      slide[i] = 0xFF;
    }
    return slide;
  }();

  static uint8x16_t across_gap(const unsigned char* bytes, std::ptrdiff_t before, std::size_t gap) {
    return vbslq_u8(vld1q_u8(&SLIDE[static_cast<std::size_t>(32 - before)]), vld1q_u8(bytes + gap),
                    vld1q_u8(bytes));
  }

  static void load_gap_step(const unsigned char* chars, std::size_t before, std::size_t gap,
                            step_input& in) {
    const auto b = static_cast<std::ptrdiff_t>(before);
    in.table = {{across_gap(chars, b, gap), across_gap(chars + 4, b - 4, gap)}};
  }

  static bool input_digits(const step_input& in) {
    return vminvq_u8(vandq_u8(digit_bytes(in.table.val[0]), digit_bytes(in.table.val[1]))) == 0xFF;
  }

  // Four groups: digits 0 to 3 pair up by x90 in 16-bit lanes, the pairs by x8100 in 32-bit
  // lanes.
  static group_parts four_groups(const step_input& in) {
    const uint8x16_t low_digits = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 28, 29, 30};
    const uint8x16_t top_digit = {4,  255, 255, 255, 9,  255, 255, 255,
                                  14, 255, 255, 255, 31, 255, 255, 255};
    const uint8x16_t offset = vdupq_n_u8(DIGIT_OFFSET);
    const uint8x16_t digits = vsubq_u8(vqtbl2q_u8(in.table, low_digits), offset);
    // Lookups out of range give zero bytes, so each 32-bit lane holds just the fifth character.
    const uint32x4_t top =
        vsubq_u32(vreinterpretq_u32_u8(vqtbl2q_u8(in.table, top_digit)), vdupq_n_u32(DIGIT_OFFSET));
    const uint16x8_t halves = vreinterpretq_u16_u8(digits);
    const uint16x8_t pairs =
        vmlaq_n_u16(vandq_u16(halves, vdupq_n_u16(0xFF)), vshrq_n_u16(halves, 8), DIGIT_BASE);
    const uint32x4_t quads = vreinterpretq_u32_u16(pairs);
    return {vmlaq_n_u32(vandq_u32(quads, vdupq_n_u32(0xFFFF)), vshrq_n_u32(quads, 16), PAIR_WEIGHT),
            top};
  }

  // The groups' values modulo 2^32.
  static uint32x4_t group_values(const group_parts& parts) {
    return vmlaq_n_u32(parts.rest, parts.top, TOP_DIGIT_WEIGHT);
  }

  // All ones in the lanes of groups above 2^32 - 1.
  static uint32x4_t overflowing(const group_parts& parts) {
    const uint32x4_t max_top = vdupq_n_u32(MAX_TOP_DIGIT);
    return vorrq_u32(vcgtq_u32(parts.top, max_top),
                     vandq_u32(vceqq_u32(parts.top, max_top),
                               vcgtq_u32(parts.rest, vdupq_n_u32(MAX_REST_UNDER_MAX_TOP))));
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
    const uint8x16_t above = vorrq_u8(vcgtq_u8(in.table.val[0], vld1q_u8(&STEP_SCREEN[0])),
                                      vcgtq_u8(in.table.val[1], vld1q_u8(&STEP_SCREEN[16])));
    return vmaxvq_u8(above) == 0;
  }

  using lanes = uint32x4_t;

  static bool any_lane(const lanes& l) { return vmaxvq_u32(l) != 0; }

  static void decode_input(const step_input& in, unsigned char* out) {
    vst1q_u8(out, vreinterpretq_u8_u32(group_values(four_groups(in))));
  }

  static void overflow_lanes(const step_input& in, lanes& over) {
    over = vorrq_u32(over, overflowing(four_groups(in)));
  }

  static void decode_input_noting(const step_input& in, unsigned char* out, lanes& over) {
    const group_parts parts = four_groups(in);
    vst1q_u8(out, vreinterpretq_u8_u32(group_values(parts)));
    over = vorrq_u32(over, overflowing(parts));
  }

  static bool may_overflow(const unsigned char* chars) {
    uint8x16_t above = vdupq_n_u8(0);
    for (std::size_t i = 0; i < SCREEN_GROUPS * GROUP_CHARS; i += VECTOR) {
      above = vorrq_u8(above, vcgtq_u8(vld1q_u8(chars + i), vld1q_u8(&TOP_DIGIT_SCREEN[i])));
    }
    return vmaxvq_u8(above) != 0;
  }

  // ---- Counting ----

  // Each byte counter goes up by one for every digit it sees.
  using counters = uint8x16_t;

  static void add_digits(const unsigned char* bytes, counters& c) {
    c = vsubq_u8(c, digit_bytes(vld1q_u8(bytes)));
  }

  static std::size_t total(const counters& c) { return vaddlvq_u8(c); }
};

}  // namespace b90::arm
