// Finding the digits of a vector and moving them to its front, for the SIMD128 decoder and check.
#pragma once

#include <wasm_simd128.h>

#include <cstddef>

#include "decode/kernels/left_pack_indices.hpp"
#include "format/format.hpp"

namespace b90::decode_kernels::wasm {

// Digits as all-ones bytes: c - 33 below 90, unsigned.
inline v128_t significant_bytes(v128_t block) {
  return wasm_u8x16_lt(wasm_i8x16_sub(block, wasm_u8x16_splat(DIGIT_OFFSET)),
                       wasm_u8x16_splat(DIGIT_BASE));
}

// Stores the bytes of `block` marked in `mask` (all-ones bytes) at `out`, in order, and returns
// their count. Writes up to 16 bytes at `out`: the caller's output must not run ahead of its
// input.
inline std::size_t left_pack_16(v128_t block, v128_t mask, unsigned char* out) {
  const auto bits = static_cast<unsigned>(wasm_i8x16_bitmask(mask));
  if (bits == 0xFFFF) {
    wasm_v128_store(out, block);
    return 16;
  }
  const unsigned low = bits & 0xFF;
  const unsigned high = bits >> 8;
  // Each half's digits to the front of its half; the high half's indices point past the low's.
  const v128_t indices =
      wasm_u64x2_make(LEFT_PACK_INDICES[low], LEFT_PACK_INDICES[high] + 0x0808080808080808);
  const v128_t packed = wasm_i8x16_swizzle(block, indices);
  const auto low_count = static_cast<std::size_t>(__builtin_popcount(low));
  wasm_v128_store64_lane(out, packed, 0);
  wasm_v128_store64_lane(out + low_count, packed, 1);
  return low_count + static_cast<std::size_t>(__builtin_popcount(high));
}

// The index of the first line feed in the block, or 16 if none.
inline std::size_t first_line_feed(v128_t block) {
  const auto feeds =
      static_cast<unsigned>(wasm_i8x16_bitmask(wasm_i8x16_eq(block, wasm_u8x16_splat('\n'))));
  return feeds == 0 ? 16 : static_cast<std::size_t>(__builtin_ctz(feeds));
}

// Whether bytes[0, size), 48 <= size <= 80, are all digits; if so copies them to out[0, size),
// every load before the first store, and if not writes nothing. Five blocks at fixed places
// cover any such run, with no branch on its length.
inline bool move_digits(const unsigned char* bytes, std::size_t size, unsigned char* out) {
  const std::size_t at[5] = {0, 16, 32, size - 32, size - 16};
  v128_t blocks[5];
  v128_t digits = wasm_i8x16_splat(-1);
  for (std::size_t k = 0; k < 5; ++k) {
    blocks[k] = wasm_v128_load(bytes + at[k]);
    digits = wasm_v128_and(digits, significant_bytes(blocks[k]));
  }
  if (!wasm_i8x16_all_true(digits)) {
    return false;
  }
  for (std::size_t k = 0; k < 5; ++k) {
    wasm_v128_store(out + at[k], blocks[k]);
  }
  return true;
}

}  // namespace b90::decode_kernels::wasm
