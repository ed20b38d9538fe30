// A group's value in two parts, for the SIMD128 decoder and the check: the rest, digits 0 to 3
// (below 65610000), and the top digit, digit 4, each in a 32-bit lane. The value is
// rest + 65610000 * top, modulo 2^32 for the decoder; the check asks whether it fits.
#pragma once

#include <wasm_simd128.h>

#include "format/format.hpp"

namespace b90::decode_kernels::wasm {

struct simd128_group_parts {
  v128_t rest;
  v128_t top;
};

// Four groups from two overlapping loads, characters 0 to 15 and 4 to 19, gathered by shuffles
// of the two. Digits 0 to 3 pair up by x90 in 16-bit lanes, the pairs by x8100 in 32-bit lanes.
inline simd128_group_parts four_groups(const unsigned char* chars) {
  const v128_t first = wasm_v128_load(chars);
  const v128_t second = wasm_v128_load(chars + 4);
  const v128_t digits = wasm_i8x16_sub(
      wasm_i8x16_shuffle(first, second, 0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 15, 28, 29, 30),
      wasm_u8x16_splat(DIGIT_OFFSET));
  // Each 32-bit lane keeps just the fifth character of its group.
  const v128_t fifth =
      wasm_i8x16_shuffle(first, second, 4, 0, 0, 0, 9, 0, 0, 0, 14, 0, 0, 0, 31, 0, 0, 0);
  const v128_t top =
      wasm_i32x4_sub(wasm_v128_and(fifth, wasm_u32x4_splat(0xFF)), wasm_u32x4_splat(DIGIT_OFFSET));
  const v128_t pairs =
      wasm_i16x8_add(wasm_v128_and(digits, wasm_u16x8_splat(0xFF)),
                     wasm_i16x8_mul(wasm_u16x8_shr(digits, 8), wasm_u16x8_splat(DIGIT_BASE)));
  const v128_t rest =
      wasm_i32x4_add(wasm_v128_and(pairs, wasm_u32x4_splat(0xFFFF)),
                     wasm_i32x4_mul(wasm_u32x4_shr(pairs, 16), wasm_u32x4_splat(PAIR_WEIGHT)));
  return {rest, top};
}

// The groups' values modulo 2^32.
inline v128_t group_values(const simd128_group_parts& parts) {
  return wasm_i32x4_add(parts.rest, wasm_i32x4_mul(parts.top, wasm_u32x4_splat(TOP_DIGIT_WEIGHT)));
}

// All ones in the lanes of groups above 2^32 - 1.
inline v128_t overflow_lanes(const simd128_group_parts& parts) {
  const v128_t max_top = wasm_u32x4_splat(MAX_TOP_DIGIT);
  return wasm_v128_or(
      wasm_u32x4_gt(parts.top, max_top),
      wasm_v128_and(wasm_i32x4_eq(parts.top, max_top),
                    wasm_u32x4_gt(parts.rest, wasm_u32x4_splat(MAX_REST_UNDER_MAX_TOP))));
}

}  // namespace b90::decode_kernels::wasm
