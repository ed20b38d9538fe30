// The loops of every vector check kernel, written once over a small per-instruction-set trait
// `Blocks`:
//   Blocks::SIZE                    bytes a block
//   Blocks::scan(block, copy)       copies the block to `copy` and returns a block_scan of it
//   Blocks::digits(block)           how many bytes of the block are digits
//   Blocks::GROUPS, Blocks::READS   groups a step, and the characters a step reads (READS >=
//                                   5 * GROUPS)
//   Blocks::overflows(chars)        whether a group of the step at `chars` is above 2^32 - 1
// Only pointers and integers cross it, no vectors: a kernel calls it from its entry, which is
// compiled for the kernel's instruction set and takes the trait's steps into itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "check/kernels/kernels.hpp"

namespace b90::check_kernels {

struct block_scan {
  bool clean;                // every byte is a digit or whitespace
  std::uint64_t line_feeds;  // bit i set: byte i is a line feed
};

template <class Blocks>
text_summary scan_blocks(const unsigned char* bytes, std::size_t size, unsigned char* copy) {
  text_summary summary{true, 0, 0};
  std::size_t i = 0;
  for (; i + Blocks::SIZE <= size; i += Blocks::SIZE) {
    const block_scan block = Blocks::scan(bytes + i, copy + i);
    summary.clean = summary.clean && block.clean;
    if (block.line_feeds != 0) {
      summary.line_feeds += static_cast<std::size_t>(__builtin_popcountll(block.line_feeds));
      summary.line_start = i + 64 - static_cast<std::size_t>(__builtin_clzll(block.line_feeds));
    }
  }
  return scan_scalar(bytes, i, size, copy, summary);
}

template <class Blocks>
bool any_overflow_blocks(const unsigned char* chars, std::size_t groups) {
  std::size_t g = 0;
  for (; g * GROUP_CHARS + Blocks::READS <= groups * GROUP_CHARS; g += Blocks::GROUPS) {
    if (Blocks::overflows(chars + g * GROUP_CHARS)) {
      return true;
    }
  }
  return any_overflow_scalar(chars + g * GROUP_CHARS, groups - g);
}

template <class Blocks>
std::size_t count_digits_blocks(const unsigned char* bytes, std::size_t size) {
  std::size_t count = 0;
  std::size_t i = 0;
  for (; i + Blocks::SIZE <= size; i += Blocks::SIZE) {
    count += Blocks::digits(bytes + i);
  }
  return count + count_digits_scalar(bytes + i, size - i);
}

}  // namespace b90::check_kernels
