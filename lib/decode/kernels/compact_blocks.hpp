// The compaction loop of every vector decode kernel, written once over a small per-instruction-
// set trait `Blocks`:
//   Blocks::SIZE                      bytes a block
//   Blocks::all_significant(bytes)    whether every byte of the two blocks at `bytes` is a digit
//   Blocks::pack(block, out)          loads the block at `block`, stores its digits at `out`, in
//                                     order, writing up to SIZE bytes there, and returns their
//                                     count; `out` may be `block` or lie before it
//   Blocks::first_line_feed(block)    the index of the first line feed in the block, SIZE if none
//   Blocks::move_digits(bytes, size, out)  whether bytes[0, size), 77 - SIZE <= size <= 76, are
//                                     all digits; if so copies them to out[0, size) (loading
//                                     them all before storing any, so `out` may lie before
//                                     `bytes`), and if not writes nothing
// Only pointers cross it, no vectors: a kernel calls it from its entry, which is compiled for the
// kernel's instruction set and takes the trait's steps into itself.
#pragma once

#include <b90.h>

#include <cstddef>

#include "decode/kernels/kernels.hpp"

namespace b90::decode_kernels {

template <class Blocks>
std::size_t compact_blocks(unsigned char* bytes, std::size_t begin, std::size_t end) {
  constexpr std::size_t SIZE = Blocks::SIZE;
  constexpr std::size_t LINE = B90_LINE_LENGTH;
  static_assert(LINE + 1 - SIZE >= SIZE);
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
  // Text in the encoder's lines: after a line feed, the rest of its line and the whole lines
  // after it move as runs of digits, with no packing, as long as each ends where a line of 76
  // puts its line feed. Looked for after every line feed while it finds such lines.
  bool lines = true;
  while (read + SIZE <= end) {
    const std::size_t feed = lines ? Blocks::first_line_feed(bytes + read) : SIZE;
    write += Blocks::pack(bytes + read, bytes + write);
    read += SIZE;
    if (feed == SIZE) {
      continue;
    }
    const std::size_t before = read;
    const std::size_t first_end = read - SIZE + feed + 1 + LINE;
    for (std::size_t line_end = first_end;
         line_end < end && bytes[line_end] == '\n' &&
         Blocks::move_digits(bytes + read, line_end - read, bytes + write);
         line_end = read + LINE) {
      write += line_end - read;
      read = line_end + 1;
    }
    lines = read != before || first_end >= end;
  }
  return compact_scalar(bytes, write, read, end);
}

}  // namespace b90::decode_kernels
