// Four groups a step on aarch64, where NEON is always there.
#include <arm_neon.h>

#include <array>

#include "encode/kernels/char_layout.hpp"
#include "encode/kernels/kernels.hpp"
#include "encode/kernels/magic_divisors.hpp"
#include "kernels/target.hpp"

namespace b90::encode_kernels {

namespace {

inline uint8x16_t load(const std::array<signed char, 16>& table) {
  // Index -1 reads as 255, out of the table's range: tbl gives a zero byte for it.
  return vreinterpretq_u8_s8(vld1q_s8(table.data()));
}

// v / 8100 in 64-bit products.
inline uint32x4_t divide_by_8100(uint32x4_t v) {
  const uint32x4_t quarter = vshrq_n_u32(v, 2);
  const uint64x2_t low = vmull_u32(vget_low_u32(quarter), vdup_n_u32(DIVIDE_BY_8100));
  const uint64x2_t high = vmull_high_u32(quarter, vdupq_n_u32(DIVIDE_BY_8100));
  return vcombine_u32(vmovn_u64(vshrq_n_u64(low, DIVIDE_BY_8100_SHIFT)),
                      vmovn_u64(vshrq_n_u64(high, DIVIDE_BY_8100_SHIFT)));
}

// Two digits of x below 8100: x % 90 in the low byte, x / 90 in the next one.
inline uint32x4_t digit_pair(uint32x4_t x) {
  const uint32x4_t tens = vshrq_n_u32(vmulq_n_u32(x, DIVIDE_BY_90), DIVIDE_BY_90_SHIFT);
  return vorrq_u32(vmlsq_n_u32(x, tens, DIGIT_BASE), vshlq_n_u32(tens, 8));
}

void encode_groups(const unsigned char* bytes, std::size_t groups, unsigned char* chars) {
  const uint8x16_t head_low = load(HEAD.from_low_digits);
  const uint8x16_t head_high = load(HEAD.from_high_digit);
  const uint8x16_t tail_low = load(TAIL.from_low_digits);
  const uint8x16_t tail_high = load(TAIL.from_high_digit);
  const uint8x16_t digit_offset = vdupq_n_u8(DIGIT_OFFSET);

  constexpr std::size_t STEP = 4;
  std::size_t g = 0;
  for (; g + STEP <= groups; g += STEP) {
    const uint32x4_t value = vreinterpretq_u32_u8(vld1q_u8(bytes + g * GROUP_BYTES));
    // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100.
    const uint32x4_t high = divide_by_8100(value);
    const uint32x4_t low = vmlsq_n_u32(value, high, PAIR_WEIGHT);
    const uint32x4_t top = divide_by_8100(high);
    const uint32x4_t middle = vmlsq_n_u32(high, top, PAIR_WEIGHT);
    const uint8x16_t low_digits = vaddq_u8(
        vreinterpretq_u8_u32(vorrq_u32(digit_pair(low), vshlq_n_u32(digit_pair(middle), 16))),
        digit_offset);
    const uint8x16_t high_digit = vaddq_u8(vreinterpretq_u8_u32(top), digit_offset);

    const uint8x16_t head =
        vorrq_u8(vqtbl1q_u8(low_digits, head_low), vqtbl1q_u8(high_digit, head_high));
    const uint8x16_t tail =
        vorrq_u8(vqtbl1q_u8(low_digits, tail_low), vqtbl1q_u8(high_digit, tail_high));
    unsigned char* out = chars + g * GROUP_CHARS;
    vst1q_u8(out, head);
    vst1q_u8(out + 4, tail);
  }
  encode_groups_scalar(bytes + g * GROUP_BYTES, groups - g, chars + g * GROUP_CHARS);
}

}  // namespace

const encode_kernel NEON{"neon", kernels::always, encode_groups};

}  // namespace b90::encode_kernels
