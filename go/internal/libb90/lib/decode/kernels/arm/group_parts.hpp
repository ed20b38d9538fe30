// A group's value in two parts, for the NEON decoder and the check: the rest, digits 0 to 3
// (below 65610000), and the top digit, digit 4, each in a 32-bit lane. The value is
// rest + 65610000 * top, modulo 2^32 for the decoder; the check asks whether it fits.
#pragma once

#include <arm_neon.h>

#include "format/format.hpp"

namespace b90::decode_kernels::arm {

struct neon_group_parts {
  uint32x4_t rest;
  uint32x4_t top;
};

// Four groups from two overlapping loads, characters 0 to 15 and 4 to 19, looked up as one
// 32-byte table. Digits 0 to 3 pair up by x90 in 16-bit lanes, the pairs by x8100 in 32-bit
// lanes.
inline neon_group_parts four_groups(const unsigned char* chars) {
  const uint8x16_t low_digits = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 28, 29, 30};
  const uint8x16_t top_digit = {4,  255, 255, 255, 9,  255, 255, 255,
                                14, 255, 255, 255, 31, 255, 255, 255};
  const uint8x16_t offset = vdupq_n_u8(DIGIT_OFFSET);
  const uint8x16x2_t table = {{vld1q_u8(chars), vld1q_u8(chars + 4)}};
  const uint8x16_t digits = vsubq_u8(vqtbl2q_u8(table, low_digits), offset);
  // Lookups out of range give zero bytes, so each 32-bit lane holds just the fifth character.
  const uint32x4_t top =
      vsubq_u32(vreinterpretq_u32_u8(vqtbl2q_u8(table, top_digit)), vdupq_n_u32(DIGIT_OFFSET));
  const uint16x8_t halves = vreinterpretq_u16_u8(digits);
  const uint16x8_t pairs =
      vmlaq_n_u16(vandq_u16(halves, vdupq_n_u16(0xFF)), vshrq_n_u16(halves, 8), DIGIT_BASE);
  const uint32x4_t quads = vreinterpretq_u32_u16(pairs);
  return {vmlaq_n_u32(vandq_u32(quads, vdupq_n_u32(0xFFFF)), vshrq_n_u32(quads, 16), PAIR_WEIGHT),
          top};
}

// The groups' values modulo 2^32.
inline uint32x4_t group_values(const neon_group_parts& parts) {
  return vmlaq_n_u32(parts.rest, parts.top, TOP_DIGIT_WEIGHT);
}

// All ones in the lanes of groups above 2^32 - 1.
inline uint32x4_t overflow_lanes(const neon_group_parts& parts) {
  const uint32x4_t max_top = vdupq_n_u32(MAX_TOP_DIGIT);
  return vorrq_u32(vcgtq_u32(parts.top, max_top),
                   vandq_u32(vceqq_u32(parts.top, max_top),
                             vcgtq_u32(parts.rest, vdupq_n_u32(MAX_REST_UNDER_MAX_TOP))));
}

}  // namespace b90::decode_kernels::arm
