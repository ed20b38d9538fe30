// The compaction loop of every vector decode kernel, written once over a small per-instruction-
// set trait `Blocks`:
//   Blocks::SIZE                      bytes a block
//   Blocks::all_significant(bytes)    whether every byte of the two blocks at `bytes` is a digit
//   Blocks::pack(block, out)          loads the block at `block`, stores its digits at `out`, in
//                                     order, writing up to SIZE bytes there, and returns their
//                                     count; `out` may be `block`, lie before it, or elsewhere
//   Blocks::first_line_feed(block)    the index of the first line feed in the block, SIZE if none
//   Blocks::move_digits(bytes, size, out)  whether bytes[0, size), 77 - SIZE <= size <= 76 (64
//                                     among them for every SIZE), are
//                                     all digits; if so copies them to out[0, size) (loading
//                                     them all before storing any, so `out` may lie before
//                                     `bytes` too), and if not writes nothing
// Only pointers cross it, no vectors: a kernel calls it from its entry, which is compiled for the
// kernel's instruction set and takes the trait's steps into itself.
#pragma once

#include <b90.h>

#include <cstddef>

#include "decode/kernels/kernels.hpp"

namespace b90::decode_kernels {

// The digits of from[0, size) to to[0, ...), in order; returns their count. `to` is `from`, to
// compact in place, or a buffer of `size` bytes apart from it.
template <class Blocks>
std::size_t compact_blocks(const unsigned char* from, std::size_t size, unsigned char* to) {
  constexpr std::size_t SIZE = Blocks::SIZE;
  constexpr std::size_t LINE = B90_LINE_LENGTH;
  static_assert(LINE + 1 - SIZE >= SIZE && LINE + 1 - SIZE <= 64);
  std::size_t read = 0;
  // In place, until the first skipped byte everything is already where it belongs, so there is
  // only looking.
  if (to == from) {
    for (; read + 2 * SIZE <= size; read += 2 * SIZE) {
      if (!Blocks::all_significant(from + read)) {
        break;
      }
    }
  }
  // The write position never runs ahead of the read position, so a block's store of up to SIZE
  // bytes never reaches bytes not yet read, nor leaves to[0, size).
  std::size_t write = read;
  // Text in the encoder's lines: after a line feed, the rest of its line and the whole lines
  // after it move as runs of digits, with no packing, as long as each ends where a line of 76
  // puts its line feed. Looked for after every line feed while it finds such lines.
  // Text that goes a line's length without a line feed is not in such lines.
  bool lines = true;
  std::size_t since_feed = 0;
  // Out of lines, after a block of digits only, the bytes after it go as runs of RUN digits,
  // moved with no packing, while they are such runs: a loop of its own, apart from the blocks'.
  constexpr std::size_t RUN = 64;
  while (read + SIZE <= size) {
    while (read + SIZE <= size) {
      const std::size_t feed = lines ? Blocks::first_line_feed(from + read) : SIZE;
      const std::size_t packed = Blocks::pack(from + read, to + write);
      write += packed;
      read += SIZE;
      if (packed == SIZE && !lines) {
        break;
      }
      if (feed == SIZE) {
        since_feed += SIZE;
        lines = lines && since_feed <= LINE + SIZE;
        continue;
      }
      since_feed = 0;
      const std::size_t before = read;
      const std::size_t first_end = read - SIZE + feed + 1 + LINE;
      for (std::size_t line_end = first_end;
           line_end < size && from[line_end] == '\n' &&
           Blocks::move_digits(from + read, line_end - read, to + write);
           line_end = read + LINE) {
        write += line_end - read;
        read = line_end + 1;
      }
      lines = read != before || first_end >= size;
    }
    for (; read + RUN <= size && Blocks::move_digits(from + read, RUN, to + write); read += RUN) {
      write += RUN;
    }
  }
  return compact_scalar(from, to, write, read, size);
}

}  // namespace b90::decode_kernels
