// Finding the digits of a vector and moving them to its front, for the NEON decoder and check.
#pragma once

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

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

// The index of the first line feed in the block, or 16 if none.
inline std::size_t first_line_feed(uint8x16_t block) {
  const uint8x16_t feeds = vceqq_u8(block, vdupq_n_u8('\n'));
  if (vmaxvq_u8(feeds) == 0) {
    return 16;
  }
  // Four bits a byte, by narrowing each 16-bit lane to its middle byte.
  const std::uint64_t nibbles =
      vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(feeds), 4)), 0);
  return static_cast<std::size_t>(__builtin_ctzll(nibbles)) / 4;
}

// Whether bytes[0, size), 48 <= size <= 80, are all digits; if so copies them to out[0, size),
// every load before the first store, and if not writes nothing. Five blocks at fixed places
// cover any such run, with no branch on its length.
inline bool move_digits(const unsigned char* bytes, std::size_t size, unsigned char* out) {
  const std::size_t at[5] = {0, 16, 32, size - 32, size - 16};
  uint8x16_t blocks[5];
  uint8x16_t digits = vdupq_n_u8(0xFF);
  for (std::size_t k = 0; k < 5; ++k) {
    blocks[k] = vld1q_u8(bytes + at[k]);
    digits = vandq_u8(digits, significant_bytes(blocks[k]));
  }
  if (!all_set(digits)) {
    return false;
  }
  for (std::size_t k = 0; k < 5; ++k) {
    vst1q_u8(out + at[k], blocks[k]);
  }
  return true;
}

}  // namespace b90::decode_kernels::arm
