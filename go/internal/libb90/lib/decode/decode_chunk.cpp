#include <algorithm>
#include <cstring>

#include "decode/decode.hpp"

namespace b90 {

namespace {

// Decodes the complete groups of the `digits` characters at chunk[0, ...) into `output`, moves
// those of an unfinished group to the front and makes `carry` their count; returns the bytes
// written.
std::size_t decode_digits(const decode_kernel& kernel, unsigned char* chunk, std::size_t digits,
                          std::size_t& carry, unsigned char* output) {
  const std::size_t groups = digits / GROUP_CHARS;
  kernel.decode_groups(chunk, groups, output);
  carry = digits % GROUP_CHARS;
  std::memmove(chunk, chunk + groups * GROUP_CHARS, carry);
  return groups * GROUP_BYTES;
}

}  // namespace

std::size_t decode_chunk(const decode_kernel& kernel, unsigned char* chunk, std::size_t& carry,
                         std::size_t read_count, unsigned char* output) {
  const std::size_t digits = carry + kernel.compact(chunk + carry, read_count, chunk + carry);
  return decode_digits(kernel, chunk, digits, carry, output);
}

namespace {

// Gathering from a text apart from the output, a chunk at a time into a buffer on the stack.
struct gathered_decoding {
  const decode_kernel& kernel;
  unsigned char* chunk;  // CHUNK_TEXT_SIZE bytes, the carry at its front
  unsigned char* output;
  std::size_t carry;
  std::size_t written;

  void decode(const unsigned char* text, std::size_t size) {
    while (size > 0) {
      const std::size_t count = std::min(size, CHUNK_TEXT_SIZE - carry);
      const std::size_t digits = carry + kernel.compact(text, count, chunk + carry);
      written += decode_digits(kernel, chunk, digits, carry, output + written);
      text += count;
      size -= count;
    }
  }
};

}  // namespace

std::size_t decode_from(const decode_kernel& kernel, const unsigned char* text, std::size_t size,
                        unsigned char* carry_chars, std::size_t& carry, unsigned char* output,
                        std::size_t room) {
  unsigned char chunk[CHUNK_TEXT_SIZE];
  gathered_decoding d{kernel, chunk, output, carry, 0};
  std::memcpy(chunk, carry_chars, carry);
  std::size_t read = 0;
  if (kernel.decode_line_stages != nullptr && size >= LINE_STAGES_WORTH_TRYING) {
    // Text in the encoder's lines goes a stage of lines at a time from the first line that
    // starts with a group.
    read = line_stages_start(text, size, carry);
    d.decode(text, read);
    if (read != 0 && d.carry == 0) {
      // A stage that fails has stored its bytes all the same, so each must fit in the room.
      const std::size_t fit =
          std::min((size - read) / STAGE_LINE_BYTES, (room - d.written) / STAGE_DATA_BYTES);
      const std::size_t stages = kernel.decode_line_stages(text + read, fit, output + d.written);
      d.written += stages * STAGE_DATA_BYTES;
      read += stages * STAGE_LINE_BYTES;
    }
  }
  d.decode(text + read, size - read);
  carry = d.carry;
  std::memcpy(carry_chars, chunk, carry);
  return d.written;
}

namespace {

// Decoding in place: the carried characters, then the text, at bytes[headroom, ...). The output
// trails the characters still to be decoded: every five characters give four bytes, and it
// starts at most four bytes behind them.
struct in_place_decoding {
  const decode_kernel& kernel;
  unsigned char* bytes;
  std::size_t chars;    // where the characters of the unfinished group are
  std::size_t carry;    // how many there are
  std::size_t written;  // the bytes decoded, at bytes[0, written)

  // Decodes bytes[read, end), a chunk at a time, so that what was compacted is decoded while it
  // is still in the cache.
  void decode(std::size_t read, std::size_t end) {
    while (read < end) {
      const std::size_t count = std::min(CHUNK_TEXT_SIZE, end - read);
      const std::size_t last = read + kernel.compact(bytes + read, count, bytes + read);
      // The unfinished group of the previous chunk moves up against this chunk's characters.
      std::memmove(bytes + read - carry, bytes + chars, carry);
      chars = read - carry;
      const std::size_t digits = last - chars;
      const std::size_t groups = digits / GROUP_CHARS;
      kernel.decode_groups(bytes + chars, groups, bytes + written);
      written += groups * GROUP_BYTES;
      chars += groups * GROUP_CHARS;
      carry = digits % GROUP_CHARS;
      read += count;
    }
  }

  // Decodes whole stages of lines from `read`, where no group is unfinished, as long as they
  // are laid out as the encoder writes them; returns where the text they took ends.
  std::size_t decode_line_stages(std::size_t read, std::size_t end) {
    const std::size_t stages =
        kernel.decode_line_stages(bytes + read, (end - read) / STAGE_LINE_BYTES, bytes + written);
    written += stages * STAGE_DATA_BYTES;
    read += stages * STAGE_LINE_BYTES;
    chars = read;
    return read;
  }
};

}  // namespace

std::size_t decode_in_place(const decode_kernel& kernel, unsigned char* bytes, std::size_t headroom,
                            std::size_t size, unsigned char* carry_chars, std::size_t& carry) {
  in_place_decoding d{kernel, bytes, headroom - carry, carry, 0};
  std::memcpy(bytes + d.chars, carry_chars, carry);
  std::size_t read = headroom;
  const std::size_t end = headroom + size;
  if (kernel.decode_line_stages != nullptr &&
      size >= LINE_STAGES_IN_PLACE_START + LINE_STAGES_WORTH_TRYING) {
    // Text in the encoder's lines: decoded far enough in for the output to leave the room, it
    // goes a stage of lines at a time from the first line after that which starts with a group.
    const std::size_t from = headroom + LINE_STAGES_IN_PLACE_START;
    d.decode(read, from);
    read = from + line_stages_start(bytes + from, end - from, d.carry);
    d.decode(from, read);
    if (read != from && d.carry == 0 && d.written + STAGE_DATA_BYTES <= read) {
      read = d.decode_line_stages(read, end);
    }
  }
  d.decode(read, end);
  carry = d.carry;
  std::memcpy(carry_chars, bytes + d.chars, carry);
  return d.written;
}

}  // namespace b90
