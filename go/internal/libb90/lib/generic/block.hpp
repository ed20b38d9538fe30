// What an instruction set's block type gives the loops of lib/generic/, which are written once
// for every vector kernel. A block type is a struct of static functions, compiled for its
// instruction set (a target attribute on x86) and taken into the kernel's entries whole; only
// pointers, integers and the type's own vectors by reference cross it. lib/x86/avx2.hpp is one;
// the concept below is the list, and each kernel's entries assert it.
//
// Text is looked at in blocks of BLOCK (64) bytes, bit i of a mask for byte i:
//   digits(block)               the digits of block[0, 64)
//   classify(block)             its digits, whitespace (space, tab, CR, LF) and line feeds
//   line_feeds(block)           its line feeds
//   pack(block, mask, out)      the bytes of the block marked in `mask`, in order, to `out`;
//                               returns their count and writes up to 64 bytes there
//   copy_block(from, to)        to[0, 64) = from[0, 64), every byte loaded before any is stored
// Groups go STEP_GROUPS to a step, which reads STEP_READS characters, at least the step's own
// 5 * STEP_GROUPS (any more are the next group's, and must be there, but need not be digits):
//   step_input                  the vectors a step reads
//   load_step(chars, in)        from chars[0, STEP_READS)
//   load_gap_step(chars, before, gap, in)   the same with `gap` bytes left out after the first
//                               `before` (0 < before < 5 * STEP_GROUPS): the rest of the step's
//                               characters stand at chars + before + gap
//   input_digits(in)            whether every character of the step's groups is a digit
//   decode_input(in, out)       the step's groups decoded, 4 * STEP_GROUPS bytes at `out`
//   lanes, any_lane(l)          a vector of a lane a group (all clear when value-initialized),
//                               and whether one is set
//   overflow_lanes(in, l)       sets the lanes of `l` of the step's groups above 2^32 - 1
//   decode_input_noting(in, out, l)   both at once
//   screen_step(in)             whether every group of the step has a top digit of 64 or less
//                               (so that none is above 2^32 - 1)
//   may_overflow(chars)         whether a group of the SCREEN_GROUPS groups at `chars` has a top
//                               digit above 64, as every group above 2^32 - 1 has
// A step's bytes are stored after every character is read, so `out` may lie up to
// B90_IN_PLACE_HEADROOM bytes before the characters.
// and digits are counted a vector at a time:
//   counters, add_digits(bytes, c), total(c)   counters (zero when value-initialized) that
//                               take 255 vectors
// BATCH_DIGITS is how many digits the stage gathers before their groups are decoded.
// PACKS_ANY_MASK says that packing costs the same whatever the mask (as with a compress
// instruction): the loops then learn a line plan only for the layouts the block type takes in
// whole stages (has_line_stages, below), and pack every other block; they still go straight
// across the gaps they scan for.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/format.hpp"
#include "format/layout.hpp"

namespace b90 {

// What classify finds in a block, a bit a byte.
struct block_masks {
  std::uint64_t digits;
  std::uint64_t whitespace;
  std::uint64_t line_feeds;
};

// may_overflow screens this many groups at a time.
inline constexpr std::size_t SCREEN_GROUPS = 32;

// Byte i: above every character where i % 5 != 4, and where i % 5 == 4, the place of a top
// digit, the largest character that needs no closer look: digit 64. A run of groups whose every
// character is at most its screen byte has none above 2^32 - 1.
inline constexpr auto TOP_DIGIT_SCREEN = [] {
  std::array<unsigned char, SCREEN_GROUPS * GROUP_CHARS> screen{};
  for (std::size_t i = 0; i < screen.size(); ++i) {
    screen[i] = i % GROUP_CHARS == GROUP_CHARS - 1 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 127;
  }
  return screen;
}();

// The last bytes of a text, fewer than a block, are looked at as a block of their own, which a
// block type may make in its own vectors (a copy in memory of bytes stored one at a time would
// make the block's loads wait for the stores):
//   copy_tail(from, n, to)          to[0, 64) = from[0, n) and zeros, by whole-vector stores,
//                                   reading nothing past from[n - 1]
template <class B>
concept copies_tails = requires(const unsigned char* in, unsigned char* out, std::size_t n) {
  B::copy_tail(in, n, out);
};

// For copy_tail with 16-byte vectors: the first n (at most 16) bytes at `from` as two words,
// `low` and `high`, each in the host's (little-endian) order, read by loads that stay inside
// them, and the byte shuffle that puts them in place in a vector whose low half is `low`,
// zeros after them: bytes 0 to 7 from the first 8 and the last 8, or 0 to 3 from the first 4
// and the last 4, or the bytes one by one.
struct short_words {
  std::uint64_t low;
  std::uint64_t high;
  const unsigned char* indices;  // 16 bytes; 0x80 for a zero, as every host's shuffle reads it
};

inline constexpr auto SHORT_WORD_INDICES = [] {
  std::array<std::array<unsigned char, 16>, 17> table{};
  for (std::size_t n = 0; n <= 16; ++n) {
    for (std::size_t i = 0; i < 16; ++i) {
      std::size_t from = 0x80;
      if (i < n) {
        from = n >= 8 ? (i < 8 ? i : i + 16 - n) : n >= 4 ? (i < 4 ? i : i + 8 - n) : i;
      }
      table[n][i] = static_cast<unsigned char>(from);
    }
  }
  return table;
}();

inline short_words short_words_of(const unsigned char* from, std::size_t n) {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if (n >= 8) {
    std::memcpy(&low, from, 8);
    std::memcpy(&high, from + n - 8, 8);
  } else if (n >= 4) {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, from, 4);
    std::memcpy(&last, from + n - 4, 4);
    low = first | std::uint64_t{last} << 32;
  } else if (n > 0) {
    low = std::uint64_t{from[0]} | std::uint64_t{from[n / 2]} << (8 * (n / 2)) |
          std::uint64_t{from[n - 1]} << (8 * (n - 1));
  }
  return {low, high, SHORT_WORD_INDICES[n].data()};
}

// Parts of steps, which a block type may have: where it can read and write a part of a step as
// cheaply as a whole one (masked loads and stores), the groups too few for a step go by a part
// instead of one at a time.
//   load_part(chars, groups, in)    the first `groups` (0 < groups <= STEP_GROUPS) groups of a
//                                   step from chars[0, 5 * groups), reading nothing past them;
//                                   the step's other groups are of digit 0
//   decode_input_part(in, groups, out)   their bytes to out[0, 4 * groups), nothing past them
// overflow_lanes takes such an input as it is, its groups of digit 0 being in range.
template <class B>
concept step_parts = requires(const unsigned char* in, unsigned char* out, std::size_t n,
                              typename B::step_input& step) {
  B::load_part(in, n, step);
  B::decode_input_part(step, n, out);
};

template <class B>
concept block_type = requires(const unsigned char* in, unsigned char* out, std::uint64_t mask,
                              std::size_t n, typename B::step_input& step, typename B::lanes& lanes,
                              typename B::counters& counters) {
  { B::VECTOR } -> std::convertible_to<std::size_t>;
  { B::STEP_GROUPS } -> std::convertible_to<std::size_t>;
  { B::STEP_READS } -> std::convertible_to<std::size_t>;
  { B::BATCH_DIGITS } -> std::convertible_to<std::size_t>;
  { B::PACKS_ANY_MASK } -> std::convertible_to<bool>;
  { B::digits(in) } -> std::same_as<std::uint64_t>;
  { B::classify(in) } -> std::same_as<block_masks>;
  { B::line_feeds(in) } -> std::same_as<std::uint64_t>;
  { B::pack(in, mask, out) } -> std::convertible_to<std::size_t>;
  B::copy_block(in, out);
  B::load_step(in, step);
  B::load_gap_step(in, n, n, step);
  { B::input_digits(step) } -> std::same_as<bool>;
  B::decode_input(step, out);
  B::overflow_lanes(step, lanes);
  B::decode_input_noting(step, out, lanes);
  { B::screen_step(step) } -> std::same_as<bool>;
  { B::any_lane(lanes) } -> std::same_as<bool>;
  { B::may_overflow(in) } -> std::same_as<bool>;
  B::add_digits(in, counters);
  { B::total(counters) } -> std::convertible_to<std::size_t>;
};

// The shape of a stage of lines: how many, their text and their bytes; no lines where a layout
// has no stages.
struct stage_shape {
  std::size_t lines;
  std::size_t text;
  std::size_t data;
};

// A block type may also take whole stages of lines for the layouts it knows (x86/line_stages.hpp):
//   line_stage_shape(period, gap)     the stage's lines, text and bytes; no lines if it has none
//   take_line_stages<WRITES, RANGES>(period, gap, text, stages, gap_bytes, gap_mask, out)
template <class B>
concept has_line_stages = requires(std::size_t n) {
  B::line_stage_shape(n, n);
};

}  // namespace b90
