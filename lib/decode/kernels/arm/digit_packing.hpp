// Finding the digits of a vector and moving them to its front, for the NEON decoder and check.
#pragma once

#include <arm_neon.h>

#include <cstddef>

#include "decode/kernels/left_pack_indices.hpp"
#include "format/format.hpp"

namespace b90::decode_kernels::arm {

// Digits as all-ones bytes: c - 33 below 90, unsigned.
inline uint8x16_t significant_bytes(uint8x16_t block) {
  return vcltq_u8(vsubq_u8(block, vdupq_n_u8(DIGIT_OFFSET)), vdupq_n_u8(DIGIT_BASE));
}

inline bool all_set(uint8x16_t mask) {
  return vminvq_u8(mask) == 0xFF;
}

// Stores the bytes of `block` marked in `mask` (all-ones bytes) at `out`, in order, and returns
// their count. Writes up to 16 bytes at `out`: the caller's output must not run ahead of its
// input.
inline std::size_t left_pack_16(uint8x16_t block, uint8x16_t mask, unsigned char* out) {
  if (all_set(mask)) {
    vst1q_u8(out, block);
    return 16;
  }
  const uint8x16_t bit = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t bits = vandq_u8(mask, bit);
  const unsigned low = vaddv_u8(vget_low_u8(bits));
  const unsigned high = vaddv_u8(vget_high_u8(bits));
  vst1_u8(out, vtbl1_u8(vget_low_u8(block), vcreate_u8(LEFT_PACK_INDICES[low])));
  const auto low_count = static_cast<std::size_t>(__builtin_popcount(low));
  vst1_u8(out + low_count, vtbl1_u8(vget_high_u8(block), vcreate_u8(LEFT_PACK_INDICES[high])));
  return low_count + static_cast<std::size_t>(__builtin_popcount(high));
}

}  // namespace b90::decode_kernels::arm
