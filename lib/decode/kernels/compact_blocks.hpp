// The compaction loop of every vector decode kernel, written once over a small per-instruction-
// set trait `Blocks`:
//   Blocks::SIZE                      bytes a block
//   Blocks::all_significant(bytes)    whether every byte of the two blocks at `bytes` is a digit
//   Blocks::pack(block, out)          loads the block at `block`, stores its digits at `out`, in
//                                     order, writing up to SIZE bytes there, and returns their
//                                     count; `out` may be `block` or lie before it
// Only pointers cross it, no vectors: a kernel calls it from its entry, which is compiled for the
// kernel's instruction set and takes the trait's steps into itself.
#pragma once

#include <cstddef>

#include "decode/kernels/kernels.hpp"

namespace b90::decode_kernels {

template <class Blocks>
std::size_t compact_blocks(unsigned char* bytes, std::size_t begin, std::size_t end) {
  constexpr std::size_t SIZE = Blocks::SIZE;
  std::size_t read = begin;
  // Until the first skipped byte everything is already in place, so there is only looking.
  for (; read + 2 * SIZE <= end; read += 2 * SIZE) {
    if (!Blocks::all_significant(bytes + read)) {
      break;
    }
  }
  // The write position never runs ahead of the read position, so a block's store of up to SIZE
  // bytes never reaches bytes not yet read.
  std::size_t write = read;
  for (; read + SIZE <= end; read += SIZE) {
    write += Blocks::pack(bytes + read, bytes + write);
  }
  return compact_scalar(bytes, write, read, end);
}

}  // namespace b90::decode_kernels
