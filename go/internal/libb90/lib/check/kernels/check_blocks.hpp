// The loops of every vector check kernel, written once over a small per-instruction-set trait
// `Blocks`:
//   Blocks::SIZE                    bytes a block
//   Blocks::scan(block, digits)     stores the block's digits at `digits`, writing up to SIZE
//                                   bytes there, and returns a block_scan of it
//   Blocks::all_digits(block)       whether every byte of the block is a digit
//   Blocks::all_digits_but_last(block)  the same for all its bytes but the last
//   Blocks::copy(block, out)        copies the block to `out`
//   Blocks::counters                a vector of byte counters, zero when value-initialized
//   Blocks::add_digits(block, c)    counts the digits of the block at `block` in `c`; a counter
//                                   takes 255 blocks
//   Blocks::total(c)                the sum of the counters
//   Blocks::GROUPS, Blocks::READS   groups a step, and the characters a step reads (READS >=
//                                   5 * GROUPS)
//   Blocks::overflows(chars)        whether a group of the step at `chars` is above 2^32 - 1
//   Blocks::lanes, Blocks::any_lane(lanes)  a vector of one lane a group of a step, and whether
//                                   any of its lanes is set
//   Blocks::decode_step(chars, out, over)  stores the step's groups at `chars` as the decoder
//                                   does, 4 * GROUPS bytes at `out`, and sets the lanes of
//                                   `over` of those above 2^32 - 1
//   Blocks::may_overflow(chars)     whether a group of the 5 * SIZE characters at `chars`, that
//                                   is SIZE groups, has a top digit of 65 or more: only such a
//                                   group can be above 2^32 - 1
// Only pointers, references and integers cross it, no vectors by value: a kernel calls it from
// its entry, which is compiled for the kernel's instruction set and takes the trait's steps into
// itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <b90.h>

#include "check/kernels/kernels.hpp"

namespace b90::check_kernels {

// Byte i: above every character where i % 5 != 4, and where i % 5 == 4, the place of a top
// digit, the largest character that needs no closer look: digit 64. A run of groups whose every
// character is at most its screen byte has none above 2^32 - 1. 32 groups of characters.
inline constexpr auto TOP_DIGIT_SCREEN = [] {
  std::array<unsigned char, 32 * GROUP_CHARS> screen{};
  for (std::size_t i = 0; i < screen.size(); ++i) {
    screen[i] = i % GROUP_CHARS == GROUP_CHARS - 1 ? DIGIT_OFFSET + MAX_TOP_DIGIT - 1 : 127;
  }
  return screen;
}();

struct block_scan {
  bool clean;                // every byte is a digit or whitespace
  std::size_t digits;        // how many bytes are digits
  std::uint64_t line_feeds;  // bit i set: byte i is a line feed
  std::uint64_t digit_bits;  // bit i set: byte i is a digit; given where line_feeds is not 0
};

// Whether bytes[0, 77) is a line as the encoder writes it, B90_LINE_LENGTH digits and a line
// feed; if so its digits go to digits[0, 76), and digits[76] is overwritten.
template <class Blocks>
bool encoder_line(const unsigned char* bytes, unsigned char* digits) {
  constexpr std::size_t LENGTH = B90_LINE_LENGTH;
  constexpr std::size_t WHOLE = LENGTH / Blocks::SIZE;
  // The last block ends at the line feed.
  constexpr std::size_t LAST = LENGTH + 1 - Blocks::SIZE;
  static_assert(WHOLE * Blocks::SIZE > LAST);
  for (std::size_t k = 0; k < WHOLE; ++k) {
    if (!Blocks::all_digits(bytes + k * Blocks::SIZE)) {
      return false;
    }
  }
  if (bytes[LENGTH] != '\n' || !Blocks::all_digits_but_last(bytes + LAST)) {
    return false;
  }
  for (std::size_t k = 0; k < WHOLE; ++k) {
    Blocks::copy(bytes + k * Blocks::SIZE, digits + k * Blocks::SIZE);
  }
  Blocks::copy(bytes + LAST, digits + LAST);
  return true;
}

template <class Blocks>
text_summary scan_blocks(const unsigned char* bytes, std::size_t size, unsigned char* digits) {
  constexpr std::size_t LINE = B90_LINE_LENGTH + 1;
  text_summary summary{true, 0, 0, 0};
  // Lines as the encoder writes them go whole, with no packing and no branch on where a line
  // feed falls; at the first line that is not such a line, blocks take over to the end.
  bool lines = true;
  std::size_t i = 0;
  // The digits never run ahead of the bytes, so every store stays inside digits[0, size).
  while (i + Blocks::SIZE <= size) {
    const block_scan block = Blocks::scan(bytes + i, digits + summary.digits);
    summary.clean = summary.clean && block.clean;
    if (lines && block.line_feeds != 0) {
      // Up to the first line feed, after which a line starts.
      const auto feed = static_cast<unsigned>(__builtin_ctzll(block.line_feeds));
      const std::uint64_t through_feed = (std::uint64_t{2} << feed) - 1;
      summary.digits +=
          static_cast<std::size_t>(__builtin_popcountll(block.digit_bits & through_feed));
      ++summary.line_feeds;
      i += feed + 1;
      summary.line_start = i;
      const std::size_t before = i;
      for (; i + LINE <= size && encoder_line<Blocks>(bytes + i, digits + summary.digits);
           i += LINE) {
        summary.digits += B90_LINE_LENGTH;
        ++summary.line_feeds;
        summary.line_start = i + LINE;
      }
      lines = i != before || i + LINE > size;
      continue;
    }
    summary.digits += block.digits;
    // No branch: in text in lines a block has a line feed about every other time.
    summary.line_feeds += static_cast<std::size_t>(__builtin_popcountll(block.line_feeds));
    const std::size_t last =
        i + 64 - static_cast<std::size_t>(__builtin_clzll(block.line_feeds | 1));
    summary.line_start = block.line_feeds != 0 ? last : summary.line_start;
    i += Blocks::SIZE;
  }
  return scan_scalar(bytes, i, size, digits, summary);
}

template <class Blocks>
bool any_overflow_blocks(const unsigned char* chars, std::size_t groups) {
  // Groups go through in runs of SIZE that are screened by their top digits first: in the
  // encoder's text fewer than 1 in 100 groups has a top digit of 65, the largest it writes.
  std::size_t g = 0;
  for (; g + Blocks::SIZE <= groups; g += Blocks::SIZE) {
    if (!Blocks::may_overflow(chars + g * GROUP_CHARS)) {
      continue;
    }
    // Every step of the run but one that would read past it.
    std::size_t step = g;
    for (; step * GROUP_CHARS + Blocks::READS <= groups * GROUP_CHARS &&
           step + Blocks::GROUPS <= g + Blocks::SIZE;
         step += Blocks::GROUPS) {
      if (Blocks::overflows(chars + step * GROUP_CHARS)) {
        return true;
      }
    }
    if (any_overflow_scalar(chars + step * GROUP_CHARS, g + Blocks::SIZE - step)) {
      return true;
    }
  }
  for (; g * GROUP_CHARS + Blocks::READS <= groups * GROUP_CHARS; g += Blocks::GROUPS) {
    if (Blocks::overflows(chars + g * GROUP_CHARS)) {
      return true;
    }
  }
  return any_overflow_scalar(chars + g * GROUP_CHARS, groups - g);
}

template <class Blocks>
bool decode_and_find_overflow_blocks(const unsigned char* chars, std::size_t groups,
                                     unsigned char* output) {
  typename Blocks::lanes over{};
  std::size_t g = 0;
  for (; g * GROUP_CHARS + Blocks::READS <= groups * GROUP_CHARS; g += Blocks::GROUPS) {
    Blocks::decode_step(chars + g * GROUP_CHARS, output + g * GROUP_BYTES, over);
  }
  return decode_and_find_overflow_scalar(chars + g * GROUP_CHARS, groups - g,
                                         output + g * GROUP_BYTES) ||
         Blocks::any_lane(over);
}

template <class Blocks>
std::size_t count_digits_blocks(const unsigned char* bytes, std::size_t size) {
  // Four sets of counters, so that the adds do not wait on each other, each taking up to 255
  // blocks before they are added up.
  constexpr std::size_t SETS = 4;
  constexpr std::size_t STEP = SETS * Blocks::SIZE;
  constexpr std::size_t RUN = 255 * STEP;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i + STEP <= size) {
    typename Blocks::counters c[SETS]{};
    for (const std::size_t end = size - i < RUN ? size : i + RUN; i + STEP <= end; i += STEP) {
      for (std::size_t k = 0; k < SETS; ++k) {
        Blocks::add_digits(bytes + i + k * Blocks::SIZE, c[k]);
      }
    }
    for (const typename Blocks::counters& set : c) {
      count += Blocks::total(set);
    }
  }
  return count + count_digits_scalar(bytes + i, size - i);
}

}  // namespace b90::check_kernels
