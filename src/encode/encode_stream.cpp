#include <algorithm>
#include <cstring>

#include "encode/base90_encode.hpp"
#include "stream/write_block.hpp"

namespace b90 {

namespace {

// Groups encoded at a time before their lines are laid out: a few lines' worth stays in the
// first-level cache, and a multiple of every kernel's step leaves no scalar tail.
constexpr std::size_t STAGE_GROUPS = 80;

// Copies `size` characters to `output`, ending a line after every LINE_LENGTH of them;
// `column` carries the length of the unfinished line from call to call.
std::size_t wrap_lines(const unsigned char* text, std::size_t size, std::size_t& column,
                       unsigned char* output) {
  std::size_t written = 0;
  while (size > 0) {
    const std::size_t run = std::min(size, LINE_LENGTH - column);
    if (run == LINE_LENGTH) {
      std::memcpy(output + written, text, LINE_LENGTH);  // a constant size the compiler inlines
    } else {
      std::memcpy(output + written, text, run);
    }
    written += run;
    text += run;
    size -= run;
    column += run;
    if (column == LINE_LENGTH) {
      output[written++] = '\n';
      column = 0;
    }
  }
  return written;
}

}  // namespace

bool encode_stream_with(const encode_kernel& kernel, std::FILE* input, std::FILE* output) {
  unsigned char chunk[ENCODE_INPUT_CHUNK_SIZE];
  unsigned char text[STAGE_GROUPS * GROUP_CHARS];
  unsigned char lines[ENCODE_OUTPUT_CHUNK_SIZE];
  std::size_t carry = 0;
  std::size_t column = 0;

  for (;;) {
    const std::size_t read_count =
        std::fread(chunk + carry, 1, ENCODE_INPUT_CHUNK_SIZE - carry, input);
    if (read_count == 0) {
      break;
    }
    const std::size_t size = carry + read_count;
    const std::size_t groups = size / GROUP_BYTES;
    std::size_t written = 0;
    for (std::size_t g = 0; g < groups; g += STAGE_GROUPS) {
      const std::size_t staged = std::min(STAGE_GROUPS, groups - g);
      kernel.encode_groups(chunk + g * GROUP_BYTES, staged, text);
      written += wrap_lines(text, staged * GROUP_CHARS, column, lines + written);
    }
    carry = size % GROUP_BYTES;
    std::memmove(chunk, chunk + groups * GROUP_BYTES, carry);
    if (!write_block(lines, written, output)) {
      return false;
    }
    // Bytes after a failed read may belong anywhere; what came before it is all we trust.
    if (std::ferror(input)) {
      break;
    }
  }

  std::size_t size = wrap_lines(text, encode_final_group(chunk, carry, text), column, lines);
  if (column > 0) {
    lines[size++] = '\n';
  }
  return write_block(lines, size, output);
}

bool encode_stream(std::FILE* input, std::FILE* output) {
  return encode_stream_with(best_encode_kernel(), input, output);
}

}  // namespace b90
