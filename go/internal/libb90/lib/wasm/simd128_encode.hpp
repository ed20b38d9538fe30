// Four groups a step in WebAssembly with SIMD128, which a module either has throughout or not at
// all: the host that instantiates it runs it.
#pragma once
#include <wasm_simd128.h>

#include <cstdint>
#include <utility>

#include "dispatch/entry.hpp"
#include "encode/line_units.hpp"
#include "encode/magic_divisors.hpp"
#include "scalar/reference.hpp"

namespace b90::wasm {

// The high halves of the 64-bit products v * m, lane by lane.
inline v128_t multiply_high(v128_t v, v128_t m) {
  return wasm_i32x4_shuffle(wasm_u64x2_extmul_low_u32x4(v, m), wasm_u64x2_extmul_high_u32x4(v, m),
                            1, 3, 5, 7);
}

// The digits of the four groups at `bytes`, offset into characters: digits 0 to 3 of group j
// in bytes 4j to 4j + 3 of `low_digits`, digit 4 in byte 4j of `top_digits`, whose bytes
// 4j + 1 to 4j + 3 hold line feeds for the line layout to pick.
inline void group_digits(const unsigned char* bytes, v128_t& low_digits, v128_t& top_digits) {
  const v128_t value = wasm_v128_load(bytes);
  // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100.
  const v128_t high =
      wasm_u32x4_shr(multiply_high(wasm_u32x4_shr(value, 2), wasm_u32x4_splat(DIVIDE_BY_8100)),
                     DIVIDE_BY_8100_SHIFT - 32);
  const v128_t top = multiply_high(high, wasm_u32x4_splat(DIVIDE_SMALL_BY_8100));
  const v128_t pair_weight = wasm_u32x4_splat(PAIR_WEIGHT);
  const v128_t low = wasm_i32x4_sub(value, wasm_i32x4_mul(high, pair_weight));
  const v128_t middle = wasm_i32x4_sub(high, wasm_i32x4_mul(top, pair_weight));
  // Digits 0 to 3 from 16-bit halves, low in the lower and middle in the upper: each half x
  // becomes x % 90 in its low byte and x / 90 in its high one.
  const v128_t divide_by_90 = wasm_u32x4_splat(DIVIDE_BY_90);
  const v128_t pairs = wasm_v128_or(low, wasm_i32x4_shl(middle, 16));
  const v128_t tens = wasm_v128_or(
      wasm_u32x4_shr(wasm_i32x4_mul(low, divide_by_90), DIVIDE_BY_90_SHIFT),
      wasm_i32x4_shl(wasm_u32x4_shr(wasm_i32x4_mul(middle, divide_by_90), DIVIDE_BY_90_SHIFT), 16));
  low_digits =
      wasm_i8x16_add(wasm_i32x4_add(pairs, wasm_i32x4_mul(tens, wasm_u32x4_splat(SPLIT_PAIR))),
                     wasm_u8x16_splat(DIGIT_OFFSET));
  // top is below 66, so the add leaves the line feeds above it as they are.
  top_digits = wasm_i32x4_add(top, wasm_u32x4_splat(0x0A0A0A00 + DIGIT_OFFSET));
}

inline void encode_groups(const unsigned char* bytes, std::size_t groups, unsigned char* chars) {
  constexpr std::size_t STEP = 4;
  std::size_t g = 0;
  for (; g + STEP <= groups; g += STEP) {
    v128_t low_digits;
    v128_t top_digits;
    group_digits(bytes + g * GROUP_BYTES, low_digits, top_digits);
    // The 20 characters of four groups: digits 0 to 3 of each lane, then its digit 4.
    unsigned char* out = chars + g * GROUP_CHARS;
    wasm_v128_store(out, wasm_i8x16_shuffle(low_digits, top_digits, 0, 1, 2, 3, 16, 4, 5, 6, 7, 20,
                                            8, 9, 10, 11, 24, 12));
    wasm_v128_store32_lane(out + 16,
                           wasm_i8x16_shuffle(low_digits, top_digits, 13, 14, 15, 28, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0),
                           0);
  }
  reference::encode_groups(bytes + g * GROUP_BYTES, groups - g, chars + g * GROUP_CHARS);
}

// Unit U's bytes from `from`, 16 of them, as one shuffle: the shuffle wasm_i8x16_shuffle makes,
// with indices from a pack.
template <std::size_t U, std::size_t FROM, std::size_t... K>
inline v128_t unit_bytes(v128_t low_digits, v128_t top_digits, std::index_sequence<K...>) {
  typedef std::int8_t bytes16 __attribute__((vector_size(16)));
  return reinterpret_cast<v128_t>(__builtin_shufflevector(reinterpret_cast<bytes16>(low_digits),
                                                          reinterpret_cast<bytes16>(top_digits),
                                                          unit_byte_source<16>(U, 0, FROM + K)...));
}

template <std::size_t U>
inline void encode_line_unit(const unsigned char* bytes, unsigned char* out) {
  v128_t low_digits;
  v128_t top_digits;
  group_digits(bytes + U * 4 * GROUP_BYTES, low_digits, top_digits);
  const auto sixteen = std::make_index_sequence<16>{};
  wasm_v128_store(out + unit_start(U), unit_bytes<U, 0>(low_digits, top_digits, sixteen));
  wasm_v128_store(out + unit_start(U) + unit_size(U) - 16,
                  unit_bytes<U, unit_size(U) - 16>(low_digits, top_digits, sixteen));
}

template <std::size_t... U>
inline void encode_line_stage(const unsigned char* bytes, unsigned char* out,
                              std::index_sequence<U...>) {
  (encode_line_unit<U>(bytes, out), ...);
}

// Lines of 76 laid out by the stores, as the x86 encoders lay them out.
inline void encode_lines(const unsigned char* bytes, std::size_t stages, unsigned char* text) {
  for (std::size_t s = 0; s < stages; ++s) {
    encode_line_stage(bytes + s * ENCODER_STAGE_GROUPS * GROUP_BYTES, text + s * ENCODER_STAGE_TEXT,
                      std::make_index_sequence<ENCODER_STAGE_GROUPS / 4>{});
  }
}

}  // namespace b90::wasm
