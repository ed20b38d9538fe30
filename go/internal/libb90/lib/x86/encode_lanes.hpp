// The x86 encoders, written once for 16- and 32-byte vectors in the compiler's vector extensions:
// unlike intrinsics, these may stand in code compiled for any instruction set, so each kernel's
// entry, compiled for its own, takes this loop into itself. Only pointers cross the loop; each
// 16-byte lane holds four groups, one in each 32-bit lane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "dispatch/entry.hpp"
#include "encode/line_units.hpp"
#include "encode/magic_divisors.hpp"
#include "generic/short_copy.hpp"
#include "scalar/reference.hpp"

namespace b90::x86 {

// Added to a 32-bit lane holding a top digit: the digit's character in its low byte, line
// feeds in the three above.
inline constexpr std::uint32_t LINE_FEEDS_ABOVE_DIGIT = 0x0A0A0A00 + DIGIT_OFFSET;

template <std::size_t BYTES>
struct vectors {
  typedef std::uint32_t u32 __attribute__((vector_size(BYTES)));
  typedef std::int32_t i32 __attribute__((vector_size(BYTES)));
  typedef std::uint16_t u16 __attribute__((vector_size(BYTES)));
  typedef std::uint8_t u8 __attribute__((vector_size(BYTES)));
  typedef float f32 __attribute__((vector_size(BYTES)));
};

// Where character `first + i % 16` of the four groups of 16-byte lane i / 16 comes from, as an
// index into the pair (low digits, top digits): digits 0 to 3 of group j of a lane sit in its
// bytes 4j to 4j + 3 of the low digits, digit 4 in its byte 4j of the top digits. Each lane's
// 20 characters are stored as characters 0 to 15 and 4 to 19; with ENDS, even lanes give 4 to
// 19 and odd lanes 0 to 15, which follow them: 32 characters in a row for one AVX2 store.
template <std::size_t BYTES, bool ENDS>
constexpr int char_source(std::size_t i) {
  const std::size_t lane = i / 16;
  const std::size_t first = (lane % 2 == 0) == ENDS ? 4 : 0;
  const std::size_t position = first + i % 16;
  const std::size_t byte = 16 * lane + 4 * (position / GROUP_CHARS);
  const std::size_t digit = position % GROUP_CHARS;
  return static_cast<int>(digit < 4 ? byte + digit : BYTES + byte);
}

// Vectors pass by reference, as a function compiled without AVX may not take them by value.
template <bool ENDS, class U8, std::size_t... I>
inline void lay_out(const U8& low_digits, const U8& top_digits, U8& chars,
                    std::index_sequence<I...>) {
  chars = __builtin_shufflevector(low_digits, top_digits, char_source<sizeof(U8), ENDS>(I)...);
}

// The even 16-bit lanes of `even` beside the odd ones of `odd`.
template <class U16, std::size_t... I>
inline void blend_halves(const U16& even, const U16& odd, U16& halves, std::index_sequence<I...>) {
  halves = __builtin_shufflevector(even, odd, (I % 2 == 0 ? I : sizeof...(I) + I)...);
}

// The STEP groups at `bytes` and their quotients by 8100, the first half of finding their
// digits: a step's digits take a long chain of dependent instructions, so the loops start on
// the next step's before they finish this one's.
template <std::size_t BYTES>
struct group_quotients {
  typename vectors<BYTES>::u32 value;
  typename vectors<BYTES>::u32 high;
};

template <std::size_t BYTES>
inline void divide_groups(const unsigned char* bytes, group_quotients<BYTES>& q) {
  std::memcpy(&q.value, bytes, BYTES);
  q.high = q.value / PAIR_WEIGHT;
}

// The groups' digits 0 to 3 as pairs, digits 0 and 1 in the low 16-bit half of a group's lane
// and digits 2 and 3 in the high one, each half a number below 8100; and their top digits,
// offset into characters, in byte 4j of a 16-byte lane's group j, whose bytes 4j + 1 to 4j + 3
// hold line feeds for the layout to pick.
template <std::size_t BYTES>
struct group_pairs {
  typename vectors<BYTES>::u16 pairs;
  typename vectors<BYTES>::u8 top_digits;
};

template <std::size_t BYTES>
inline void split_pairs(const group_quotients<BYTES>& q, group_pairs<BYTES>& p) {
  using u32 = typename vectors<BYTES>::u32;
  using i32 = typename vectors<BYTES>::i32;
  using u16 = typename vectors<BYTES>::u16;
  using u8 = typename vectors<BYTES>::u8;
  using f32 = typename vectors<BYTES>::f32;
  const u16 pair_weight = u16{} + cpu::hidden<std::uint16_t>(PAIR_WEIGHT);
  // value = low + 8100 * (middle + 8100 * top), with low and middle below 8100: they come out
  // of the low 16-bit halves alone. top is high / 8100 in single precision: 1 / 8100 rounds
  // up to a float, so the products reach each multiple of 8100's quotient and stay below the
  // next, for every high below 2^32 / 8100 (the kernel tests try every multiple).
  const i32 top = __builtin_convertvector(
      __builtin_convertvector(reinterpret_cast<i32>(q.high), f32) * (1.0F / PAIR_WEIGHT), i32);
  const u16 low = reinterpret_cast<u16>(q.value) - reinterpret_cast<u16>(q.high) * pair_weight;
  const u16 middle = reinterpret_cast<u16>(q.high) - reinterpret_cast<u16>(top) * pair_weight;
  blend_halves(low, reinterpret_cast<u16>(reinterpret_cast<u32>(middle) << 16), p.pairs,
               std::make_index_sequence<BYTES / 2>{});
  // top is below 66, so the add leaves the line feeds above it as they are.
  p.top_digits = reinterpret_cast<u8>(reinterpret_cast<u32>(top) + LINE_FEEDS_ABOVE_DIGIT);
}

// Digits 0 to 3, offset into characters, in bytes 4j to 4j + 3 of a 16-byte lane's group j:
// each pair x becomes x % 90 in its low byte and x / 90 in its high one.
template <std::size_t BYTES>
inline void pair_digits(const group_pairs<BYTES>& p, typename vectors<BYTES>::u8& low_digits) {
  using u16 = typename vectors<BYTES>::u16;
  using u8 = typename vectors<BYTES>::u8;
  const u16 split_pair = u16{} + cpu::hidden(SPLIT_PAIR);
  const u16 tens = p.pairs / DIGIT_BASE;
  low_digits = reinterpret_cast<u8>(p.pairs + tens * split_pair) + DIGIT_OFFSET;
}

// The digits of the groups: digits 0 to 3 in `low_digits` (pair_digits), the top digit and line
// feeds in `top_digits` (group_pairs).
template <std::size_t BYTES>
inline void group_digits(const group_quotients<BYTES>& q, typename vectors<BYTES>::u8& low_digits,
                         typename vectors<BYTES>::u8& top_digits) {
  group_pairs<BYTES> p;
  split_pairs<BYTES>(q, p);
  pair_digits<BYTES>(p, low_digits);
  top_digits = p.top_digits;
}

template <std::size_t BYTES>
inline void group_digits(const unsigned char* bytes, typename vectors<BYTES>::u8& low_digits,
                         typename vectors<BYTES>::u8& top_digits) {
  group_quotients<BYTES> q;
  divide_groups<BYTES>(bytes, q);
  group_digits<BYTES>(q, low_digits, top_digits);
}

// Lays out and stores one step's characters, 5 * BYTES / 4 of them at `out`.
template <std::size_t BYTES>
inline void store_step(const typename vectors<BYTES>::u8& low_digits,
                       const typename vectors<BYTES>::u8& top_digits, unsigned char* out) {
  using u8 = typename vectors<BYTES>::u8;
  constexpr std::size_t LANE_CHARS = 4 * GROUP_CHARS;
  u8 ends;
  u8 others;
  lay_out<true>(low_digits, top_digits, ends, std::make_index_sequence<BYTES>{});
  lay_out<false>(low_digits, top_digits, others, std::make_index_sequence<BYTES>{});
  const auto* ends_bytes = reinterpret_cast<const unsigned char*>(&ends);
  const auto* other_bytes = reinterpret_cast<const unsigned char*>(&others);
  for (std::size_t pair = 0; pair < (BYTES / 16 + 1) / 2; ++pair) {
    unsigned char* const at = out + 2 * pair * LANE_CHARS;
    std::memcpy(at + 4, ends_bytes + 32 * pair, BYTES == 16 ? 16 : 32);
    std::memcpy(at, other_bytes + 32 * pair, 16);
    if (BYTES > 16) {
      std::memcpy(at + LANE_CHARS + 4, other_bytes + 32 * pair + 16, 16);
    }
  }
}

// The last groups, fewer than four, as a 16-byte step whose other lanes hold zeros, their
// values put together from loads that read nothing past them; laid out in a buffer of its own
// and copied out, so that none goes through the scalar reference.
inline void encode_few_groups(const unsigned char* bytes, std::size_t groups,
                              unsigned char* chars) {
  if (groups == 0) {
    return;
  }
  std::uint32_t value[3] = {};
  std::memcpy(&value[0], bytes, GROUP_BYTES);
  if (groups > 1) {
    std::memcpy(&value[1], bytes + GROUP_BYTES, GROUP_BYTES);
  }
  if (groups > 2) {
    std::memcpy(&value[2], bytes + 2 * GROUP_BYTES, GROUP_BYTES);
  }
  group_quotients<16> q;
  q.value = typename vectors<16>::u32{value[0], value[1], value[2], 0};
  q.high = q.value / PAIR_WEIGHT;
  typename vectors<16>::u8 low_digits;
  typename vectors<16>::u8 top_digits;
  group_digits<16>(q, low_digits, top_digits);
  unsigned char step[4 * GROUP_CHARS];
  store_step<16>(low_digits, top_digits, step);
  copy_short<3 * GROUP_CHARS>(step, groups * GROUP_CHARS, chars);
}

template <std::size_t BYTES>
void encode_lanes(const unsigned char* bytes, std::size_t groups, unsigned char* chars) {
  using u8 = typename vectors<BYTES>::u8;
  constexpr std::size_t STEP = BYTES / GROUP_BYTES;
  std::size_t g = 0;
  if (groups >= 4 * STEP) {
    // Four steps in flight, as in encode_line_step, while the step three ahead is whole.
    group_quotients<BYTES> quotients;
    group_pairs<BYTES> pairs;
    u8 low_digits;
    u8 top_digits;
    divide_groups<BYTES>(bytes, quotients);
    group_digits<BYTES>(quotients, low_digits, top_digits);
    divide_groups<BYTES>(bytes + BYTES, quotients);
    split_pairs<BYTES>(quotients, pairs);
    divide_groups<BYTES>(bytes + 2 * BYTES, quotients);
    for (; g + 4 * STEP <= groups; g += STEP) {
      const u8 low = low_digits;
      const u8 top = top_digits;
      const group_pairs<BYTES> next_pairs = pairs;
      const group_quotients<BYTES> next_quotients = quotients;
      divide_groups<BYTES>(bytes + (g + 3 * STEP) * GROUP_BYTES, quotients);
      split_pairs<BYTES>(next_quotients, pairs);
      pair_digits<BYTES>(next_pairs, low_digits);
      top_digits = next_pairs.top_digits;
      store_step<BYTES>(low, top, chars + g * GROUP_CHARS);
    }
  }
  // The last three steps, one at a time, then a half step.
  for (; g + STEP <= groups; g += STEP) {
    u8 low_digits;
    u8 top_digits;
    group_digits<BYTES>(bytes + g * GROUP_BYTES, low_digits, top_digits);
    store_step<BYTES>(low_digits, top_digits, chars + g * GROUP_CHARS);
  }
  if constexpr (BYTES > 16) {
    if (g + 4 <= groups) {
      typename vectors<16>::u8 low_digits;
      typename vectors<16>::u8 top_digits;
      group_digits<16>(bytes + g * GROUP_BYTES, low_digits, top_digits);
      store_step<16>(low_digits, top_digits, chars + g * GROUP_CHARS);
      g += 4;
    }
  }
  encode_few_groups(bytes + g * GROUP_BYTES, groups - g, chars + g * GROUP_CHARS);
}

// Lines of 76, laid out by the stores (line_units.hpp).

// Each unit is stored as its first 16 bytes and its last 16. Vector `ends` holds the last 16
// bytes of each even lane's unit and the first 16 of each odd lane's: the end of one unit and
// the start of the next, 32 bytes in a row that one store writes with AVX2. Vector `others`
// holds the rest.

// Byte i of vector `ends` (ENDS) or `others` for step STEP: byte i % 16 of the 16 that lane
// i / 16's unit stores from its start or from its size less 16.
template <std::size_t BYTES, std::size_t STEP, bool ENDS>
constexpr int step_byte_source(std::size_t i) {
  const std::size_t lane = i / 16;
  const std::size_t u = STEP * (BYTES / 16) + lane;
  const bool last_bytes = (lane % 2 == 0) == ENDS;
  const std::size_t from = last_bytes ? unit_size(u) - 16 : 0;
  return unit_byte_source<BYTES>(u, lane, from + i % 16);
}

template <std::size_t BYTES, std::size_t STEP, bool ENDS, class U8, std::size_t... I>
inline void lay_out_lines(const U8& low_digits, const U8& top_digits, U8& bytes,
                          std::index_sequence<I...>) {
  bytes =
      __builtin_shufflevector(low_digits, top_digits, step_byte_source<BYTES, STEP, ENDS>(I)...);
}

// The steps of a stage in flight, four at a time: at the start of step k, the quotients of
// step k + 2, the pairs of step k + 1 and the low digits of step k with its top digits.
template <std::size_t BYTES>
struct steps_in_flight {
  group_quotients<BYTES> quotients;
  group_pairs<BYTES> pairs;
  typename vectors<BYTES>::u8 low_digits;
  typename vectors<BYTES>::u8 top_digits;
};

// Step STEP of a stage: the groups of step STEP + 3 are divided, the pairs of step STEP + 2 and
// the digits of step STEP + 1 found, and this step's digits laid out and stored.
template <std::size_t BYTES, std::size_t STEP, std::size_t STEPS>
inline void encode_line_step(const unsigned char* bytes, unsigned char* out,
                             steps_in_flight<BYTES>& f) {
  using u8 = typename vectors<BYTES>::u8;
  constexpr std::size_t UNITS = BYTES / 16;
  const u8 low_digits = f.low_digits;
  const u8 top_digits = f.top_digits;
  if constexpr (STEP + 1 < STEPS) {
    const group_pairs<BYTES> pairs = f.pairs;
    if constexpr (STEP + 2 < STEPS) {
      const group_quotients<BYTES> quotients = f.quotients;
      if constexpr (STEP + 3 < STEPS) {
        divide_groups<BYTES>(bytes + (STEP + 3) * BYTES, f.quotients);
      }
      split_pairs<BYTES>(quotients, f.pairs);
    }
    pair_digits<BYTES>(pairs, f.low_digits);
    f.top_digits = pairs.top_digits;
  }
  u8 ends;
  u8 others;
  lay_out_lines<BYTES, STEP, true>(low_digits, top_digits, ends, std::make_index_sequence<BYTES>{});
  lay_out_lines<BYTES, STEP, false>(low_digits, top_digits, others,
                                    std::make_index_sequence<BYTES>{});
  const auto* ends_bytes = reinterpret_cast<const unsigned char*>(&ends);
  const auto* other_bytes = reinterpret_cast<const unsigned char*>(&others);
  for (std::size_t pair = 0; pair < (UNITS + 1) / 2; ++pair) {
    const std::size_t u = STEP * UNITS + 2 * pair;
    // The end of unit u, and with AVX2 the start of unit u + 1 right after it.
    std::memcpy(out + unit_start(u) + unit_size(u) - 16, ends_bytes + 32 * pair,
                UNITS == 1 ? 16 : 32);
    std::memcpy(out + unit_start(u), other_bytes + 32 * pair, 16);
    if (UNITS > 1) {
      std::memcpy(out + unit_start(u + 1) + unit_size(u + 1) - 16, other_bytes + 32 * pair + 16,
                  16);
    }
  }
}

template <std::size_t BYTES, std::size_t... STEPS>
inline void encode_line_stage(const unsigned char* bytes, unsigned char* out,
                              std::index_sequence<STEPS...>) {
  // A step encodes BYTES bytes.
  steps_in_flight<BYTES> f;
  divide_groups<BYTES>(bytes, f.quotients);
  group_digits<BYTES>(f.quotients, f.low_digits, f.top_digits);
  divide_groups<BYTES>(bytes + BYTES, f.quotients);
  split_pairs<BYTES>(f.quotients, f.pairs);
  divide_groups<BYTES>(bytes + 2 * BYTES, f.quotients);
  (encode_line_step<BYTES, STEPS, sizeof...(STEPS)>(bytes, out, f), ...);
}

// Encodes `stages` stages of ENCODER_STAGE_GROUPS groups into lines of 76 from a line's start: each
// stage's 760 characters and the line feeds of its ten lines, 770 bytes.
template <std::size_t BYTES>
void encode_lines_lanes(const unsigned char* bytes, std::size_t stages, unsigned char* out) {
  constexpr std::size_t STEPS = ENCODER_STAGE_GROUPS / (BYTES / GROUP_BYTES);
  static_assert(ENCODER_STAGE_GROUPS % (BYTES / GROUP_BYTES) == 0);
  for (std::size_t s = 0; s < stages; ++s) {
    encode_line_stage<BYTES>(bytes + s * ENCODER_STAGE_GROUPS * GROUP_BYTES,
                             out + s * ENCODER_STAGE_TEXT, std::make_index_sequence<STEPS>{});
  }
}

}  // namespace b90::x86
