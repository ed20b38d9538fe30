// Four groups a step in WebAssembly with SIMD128, which a module either has throughout or not at
// all: the host that instantiates it runs it.
#include <wasm_simd128.h>

#include "dispatch/cpu_features.hpp"
#include "encode/kernels/kernels.hpp"
#include "encode/kernels/magic_divisors.hpp"

namespace b90::encode_kernels {

namespace {

// The high halves of the 64-bit products v * m, lane by lane.
inline v128_t multiply_high(v128_t v, v128_t m) {
  return wasm_i32x4_shuffle(wasm_u64x2_extmul_low_u32x4(v, m), wasm_u64x2_extmul_high_u32x4(v, m),
                            1, 3, 5, 7);
}

void encode_groups(const unsigned char* bytes, std::size_t groups, unsigned char* chars) {
  const v128_t divide_by_8100 = wasm_u32x4_splat(DIVIDE_BY_8100);
  const v128_t divide_small_by_8100 = wasm_u32x4_splat(DIVIDE_SMALL_BY_8100);
  const v128_t divide_by_90 = wasm_u32x4_splat(DIVIDE_BY_90);
  const v128_t pair_weight = wasm_u32x4_splat(PAIR_WEIGHT);
  const v128_t split_pair = wasm_u32x4_splat(SPLIT_PAIR);
  const v128_t digit_offset = wasm_u8x16_splat(DIGIT_OFFSET);

  constexpr std::size_t STEP = 4;
  std::size_t g = 0;
  for (; g + STEP <= groups; g += STEP) {
    const v128_t value = wasm_v128_load(bytes + g * GROUP_BYTES);
    // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100.
    const v128_t high = wasm_u32x4_shr(multiply_high(wasm_u32x4_shr(value, 2), divide_by_8100),
                                       DIVIDE_BY_8100_SHIFT - 32);
    const v128_t top = multiply_high(high, divide_small_by_8100);
    const v128_t low = wasm_i32x4_sub(value, wasm_i32x4_mul(high, pair_weight));
    const v128_t middle = wasm_i32x4_sub(high, wasm_i32x4_mul(top, pair_weight));
    // Digits 0 to 3 from 16-bit halves, low in the lower and middle in the upper: each half x
    // becomes x % 90 in its low byte and x / 90 in its high one.
    const v128_t pairs = wasm_v128_or(low, wasm_i32x4_shl(middle, 16));
    const v128_t tens = wasm_v128_or(
        wasm_u32x4_shr(wasm_i32x4_mul(low, divide_by_90), DIVIDE_BY_90_SHIFT),
        wasm_i32x4_shl(wasm_u32x4_shr(wasm_i32x4_mul(middle, divide_by_90), DIVIDE_BY_90_SHIFT),
                       16));
    const v128_t low_digits =
        wasm_i8x16_add(wasm_i32x4_add(pairs, wasm_i32x4_mul(tens, split_pair)), digit_offset);
    const v128_t top_digits = wasm_i8x16_add(top, digit_offset);
    // The 20 characters of four groups: digits 0 to 3 of each lane, then its digit 4.
    unsigned char* out = chars + g * GROUP_CHARS;
    wasm_v128_store(out, wasm_i8x16_shuffle(low_digits, top_digits, 0, 1, 2, 3, 16, 4, 5, 6, 7, 20,
                                            8, 9, 10, 11, 24, 12));
    wasm_v128_store32_lane(out + 16,
                           wasm_i8x16_shuffle(low_digits, top_digits, 13, 14, 15, 28, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 0, 0),
                           0);
  }
  encode_groups_scalar(bytes + g * GROUP_BYTES, groups - g, chars + g * GROUP_CHARS);
}

}  // namespace

const encode_kernel SIMD128{"simd128", cpu::always, encode_groups, nullptr};

}  // namespace b90::encode_kernels
