// Four groups a step in WebAssembly with SIMD128, which a module either has throughout or not at
// all: the host that instantiates it runs it. The host compiles each instruction again for its
// own CPU, so the steps use what lowers to one or two of its instructions: 32x32 -> 64 bit
// multiplies only as extmul, single precision where it is exact, 16-bit lanes for the digit
// pairs, and layouts as swizzles by constants, one byte shuffle each, where a shuffle of two
// vectors is two and builds its indices every time.
#pragma once
#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "dispatch/entry.hpp"
#include "encode/line_units.hpp"
#include "encode/magic_divisors.hpp"
#include "scalar/reference.hpp"

namespace b90::wasm {

// The largest quotient of a group by 8100.
inline constexpr std::uint32_t MAX_HIGH = UINT32_MAX / PAIR_WEIGHT;

// high / 8100 == floor(float(high) * TOP_RECIPROCAL) for every high up to MAX_HIGH: high is exact
// in a float, and the rounded product is monotonic in high, so the floor is right between two
// multiples of 8100 once it is right on both sides of each.
inline constexpr float TOP_RECIPROCAL = 1.0F / PAIR_WEIGHT;
constexpr bool floors_every_high_to_its_top() {
  for (std::uint32_t k = 1; k * PAIR_WEIGHT <= MAX_HIGH; ++k) {
    for (const std::uint32_t high : {k * PAIR_WEIGHT - 1, k * PAIR_WEIGHT}) {
      if (static_cast<std::uint32_t>(static_cast<float>(high) * TOP_RECIPROCAL) !=
          high / PAIR_WEIGHT) {
        return false;
      }
    }
  }
  return static_cast<std::uint32_t>(static_cast<float>(MAX_HIGH) * TOP_RECIPROCAL) ==
         MAX_HIGH / PAIR_WEIGHT;
}
static_assert(MAX_HIGH < (1U << 24) && floors_every_high_to_its_top());

// 2^23 added to a whole float below 2^23 leaves the number in the low bits of its pattern.
inline constexpr float WHOLE_IN_LOW_BITS = 8388608.0F;
inline constexpr std::uint32_t WHOLE_IN_LOW_BITS_PATTERN = 0x4B000000;

// Added to a 32-bit lane holding 2^23 + a top digit as a float's pattern: the digit's character
// in its low byte, line feeds in the three above.
inline constexpr std::uint32_t TOP_CHARS = 0x0A0A0A00 + DIGIT_OFFSET - WHOLE_IN_LOW_BITS_PATTERN;

// `value`, out of the optimiser's sight where it is used: an extend of a known splat, or one
// hoisted out of a loop, leaves a multiply of two extends that is no extmul but a 64-bit
// multiply, which x86 lacks.
inline v128_t hidden(v128_t value) {
  __asm__ volatile("" : "+r"(value));
  return value;
}

// The high halves of the 64-bit products v * m, lane by lane.
inline v128_t multiply_high(v128_t v, v128_t m) {
  return wasm_i32x4_shuffle(wasm_u64x2_extmul_low_u32x4(v, m), wasm_u64x2_extmul_high_u32x4(v, m),
                            1, 3, 5, 7);
}

// The digits of the four groups at `bytes`, offset into characters: digits 0 to 3 of group j
// in bytes 4j to 4j + 3 of `digits`, digit 4 in byte 4j of `tops`, whose bytes 4j + 1 to
// 4j + 3 hold line feeds for the line layout to pick.
inline void group_digits(const unsigned char* bytes, v128_t& digits, v128_t& tops) {
  const v128_t value = wasm_v128_load(bytes);
  // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100.
  const v128_t high = wasm_u32x4_shr(
      multiply_high(wasm_u32x4_shr(value, 2), hidden(wasm_u32x4_splat(DIVIDE_BY_8100))),
      DIVIDE_BY_8100_SHIFT - 32);
  const v128_t top_pattern =
      wasm_f32x4_add(wasm_f32x4_floor(wasm_f32x4_mul(wasm_f32x4_convert_i32x4(high),
                                                     wasm_f32x4_splat(TOP_RECIPROCAL))),
                     wasm_f32x4_splat(WHOLE_IN_LOW_BITS));
  // low and middle from the low 16-bit halves alone, low in the lower half of a group's lane and
  // middle in the upper; the pattern's low half is top itself.
  static_assert((WHOLE_IN_LOW_BITS_PATTERN & 0xFFFF) == 0);
  const v128_t pair_weight = wasm_u16x8_splat(PAIR_WEIGHT);
  const v128_t low = wasm_i16x8_sub(value, wasm_i16x8_mul(high, pair_weight));
  const v128_t middle = wasm_i16x8_sub(high, wasm_i16x8_mul(top_pattern, pair_weight));
  // A blend of 16-bit lanes, the even ones of the first.
  const v128_t pairs =
      wasm_i16x8_shuffle(low, wasm_i32x4_shl(middle, 16), 0, 9, 2, 11, 4, 13, 6, 15);
  // Each pair x becomes x % 90 in its low byte and x / 90 in its high one: x + SPLIT_PAIR * tens,
  // the tens of each half from a dot product with the divisor's multiplier beside a zero.
  const v128_t low_tens = wasm_i32x4_dot_i16x8(pairs, wasm_i32x4_splat(DIVIDE_BY_90));
  const v128_t middle_tens = wasm_i32x4_dot_i16x8(pairs, wasm_i32x4_splat(DIVIDE_BY_90 << 16));
  const v128_t tens = wasm_i16x8_shuffle(wasm_u32x4_shr(low_tens, DIVIDE_BY_90_SHIFT),
                                         wasm_u32x4_shr(middle_tens, DIVIDE_BY_90_SHIFT - 16), 0, 9,
                                         2, 11, 4, 13, 6, 15);
  digits = wasm_i16x8_add(wasm_i16x8_add(pairs, wasm_i16x8_mul(tens, wasm_u16x8_splat(SPLIT_PAIR))),
                          wasm_u16x8_splat(DIGIT_OFFSET * 0x101));
  // top is below 66, so the add leaves the line feeds above it as they are.
  tops = wasm_i32x4_add(top_pattern, wasm_u32x4_splat(TOP_CHARS));
}

typedef std::int8_t bytes16 __attribute__((vector_size(16)));

// 16 bytes of output from (digits, tops) by LAYOUT::source(k), the index of byte k in the 32
// bytes of the pair (as in line_units.hpp): a swizzle of each, with 0x80 for a byte the other
// gives, and their union.
template <class Layout, std::size_t... K>
inline v128_t lay_out(v128_t digits, v128_t tops, std::index_sequence<K...>) {
  constexpr bytes16 from_digits = {
      (Layout::source(K) < 16 ? static_cast<std::int8_t>(Layout::source(K)) : -128)...};
  constexpr bytes16 from_tops = {
      (Layout::source(K) >= 16 ? static_cast<std::int8_t>(Layout::source(K) - 16) : -128)...};
  return wasm_v128_or(wasm_i8x16_swizzle(digits, reinterpret_cast<v128_t>(from_digits)),
                      wasm_i8x16_swizzle(tops, reinterpret_cast<v128_t>(from_tops)));
}

inline constexpr auto SIXTEEN = std::make_index_sequence<16>{};

// Characters FIRST to FIRST + 15 of four groups in a row.
template <std::size_t FIRST>
struct group_chars {
  static constexpr int source(std::size_t k) {
    const std::size_t byte = 4 * ((FIRST + k) / GROUP_CHARS);
    const std::size_t digit = (FIRST + k) % GROUP_CHARS;
    return static_cast<int>(digit < 4 ? byte + digit : 16 + byte);
  }
};

// Bytes FROM to FROM + 15 of unit U of a stage, its line feed among them.
template <std::size_t U, std::size_t FROM>
struct unit_bytes {
  static constexpr int source(std::size_t k) { return unit_byte_source<16>(U, 0, FROM + k); }
};

// The 20 characters of a step as characters 0 to 15 and 4 to 19.
inline void store_step(v128_t digits, v128_t tops, unsigned char* chars) {
  wasm_v128_store(chars, lay_out<group_chars<0>>(digits, tops, SIXTEEN));
  wasm_v128_store(chars + 4, lay_out<group_chars<4>>(digits, tops, SIXTEEN));
}

// Steps in flight: the digits of TURN steps are all found before any is stored, since a step's
// chain is long and the host keeps much of the module's order (4 measured fastest in V8).
inline constexpr std::size_t TURN = 4;

inline void encode_groups(const unsigned char* bytes, std::size_t groups, unsigned char* chars) {
  constexpr std::size_t STEP = 4;
  std::size_t g = 0;
  for (; g + TURN * STEP <= groups; g += TURN * STEP) {
    v128_t digits[TURN];
    v128_t tops[TURN];
    for (std::size_t i = 0; i < TURN; ++i) {
      group_digits(bytes + (g + i * STEP) * GROUP_BYTES, digits[i], tops[i]);
    }
    for (std::size_t i = 0; i < TURN; ++i) {
      store_step(digits[i], tops[i], chars + (g + i * STEP) * GROUP_CHARS);
    }
  }
  for (; g + STEP <= groups; g += STEP) {
    v128_t digits;
    v128_t tops;
    group_digits(bytes + g * GROUP_BYTES, digits, tops);
    store_step(digits, tops, chars + g * GROUP_CHARS);
  }
  reference::encode_groups(bytes + g * GROUP_BYTES, groups - g, chars + g * GROUP_CHARS);
}

// Unit U's bytes, the line feed among them, as its first 16 and its last 16.
template <std::size_t U>
inline void store_unit(v128_t digits, v128_t tops, unsigned char* out) {
  constexpr std::size_t LAST = unit_size(U) - 16;
  wasm_v128_store(out + unit_start(U), lay_out<unit_bytes<U, 0>>(digits, tops, SIXTEEN));
  wasm_v128_store(out + unit_start(U) + LAST, lay_out<unit_bytes<U, LAST>>(digits, tops, SIXTEEN));
}

// Units FIRST to FIRST + sizeof...(I) - 1 of a stage, a turn.
template <std::size_t FIRST, std::size_t... I>
inline void encode_line_turn(const unsigned char* bytes, unsigned char* out,
                             std::index_sequence<I...>) {
  v128_t digits[sizeof...(I)];
  v128_t tops[sizeof...(I)];
  (group_digits(bytes + (FIRST + I) * 4 * GROUP_BYTES, digits[I], tops[I]), ...);
  (store_unit<FIRST + I>(digits[I], tops[I], out), ...);
}

template <std::size_t... T>
inline void encode_line_stage(const unsigned char* bytes, unsigned char* out,
                              std::index_sequence<T...>) {
  constexpr std::size_t UNITS = ENCODER_STAGE_GROUPS / 4;
  (encode_line_turn<TURN * T>(bytes, out,
                              std::make_index_sequence<std::min(TURN, UNITS - TURN * T)>{}),
   ...);
}

// Lines of 76 laid out by the stores, as the x86 encoders lay them out.
inline void encode_lines(const unsigned char* bytes, std::size_t stages, unsigned char* text) {
  for (std::size_t s = 0; s < stages; ++s) {
    encode_line_stage(bytes + s * ENCODER_STAGE_GROUPS * GROUP_BYTES, text + s * ENCODER_STAGE_TEXT,
                      std::make_index_sequence<(ENCODER_STAGE_GROUPS / 4 + TURN - 1) / TURN>{});
  }
}

}  // namespace b90::wasm
