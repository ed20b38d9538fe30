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

}  // namespace b90::decode_kernels::wasm
