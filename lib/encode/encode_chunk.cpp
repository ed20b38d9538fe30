#include <b90.h>

#include <algorithm>
#include <cstring>

#include "encode/encode.hpp"

namespace b90 {

namespace {

// The line length of b90encode, whose full lines get a copy of constant size.
constexpr std::size_t DEFAULT_LINE_LENGTH = B90_LINE_LENGTH;

// A whole line's copy, inline: in WebAssembly without bulk memory, memcpy is the C library's loop.
inline void copy_line(unsigned char* output, const unsigned char* chars) {
#ifdef __wasm__
  __builtin_memcpy_inline(output, chars, DEFAULT_LINE_LENGTH);
#else
  std::memcpy(output, chars, DEFAULT_LINE_LENGTH);
#endif
}

}  // namespace

std::size_t wrap_lines(const unsigned char* chars, std::size_t size, line_layout& lines,
                       unsigned char* output) {
  if (lines.line_length == 0) {
    if (size > 0) {
      std::memcpy(output, chars, size);
    }
    return size;
  }
  std::size_t written = 0;
  while (size > 0) {
    // Whole lines of the default length, the common case, as copies of constant size.
    if (lines.line_length == DEFAULT_LINE_LENGTH && lines.column == 0) {
      for (; size >= DEFAULT_LINE_LENGTH; size -= DEFAULT_LINE_LENGTH) {
        copy_line(output + written, chars);
        output[written + DEFAULT_LINE_LENGTH] = '\n';
        written += DEFAULT_LINE_LENGTH + 1;
        chars += DEFAULT_LINE_LENGTH;
      }
      if (size == 0) {
        break;
      }
    }
    const std::size_t run = std::min(size, lines.line_length - lines.column);
    std::memcpy(output + written, chars, run);
    written += run;
    chars += run;
    size -= run;
    lines.column += run;
    if (lines.column == lines.line_length) {
      output[written++] = '\n';
      lines.column = 0;
    }
  }
  return written;
}

namespace {

// Encodes `groups` groups through a staging buffer, then lays out their lines.
std::size_t encode_staged(const kernel& k, const unsigned char* bytes, std::size_t groups,
                          line_layout& lines, unsigned char* output) {
  if (groups * GROUP_CHARS <= lines.line_length - lines.column) {
    // Within the line, as a short value is: straight into the text.
    k.encode_groups(bytes, groups, output);
    std::size_t written = groups * GROUP_CHARS;
    lines.column += written;
    if (lines.column == lines.line_length) {
      output[written++] = '\n';
      lines.column = 0;
    }
    return written;
  }
  unsigned char staged_chars[ENCODER_STAGE_GROUPS * GROUP_CHARS];
  std::size_t written = 0;
  for (std::size_t g = 0; g < groups; g += ENCODER_STAGE_GROUPS) {
    const std::size_t staged = std::min(ENCODER_STAGE_GROUPS, groups - g);
    k.encode_groups(bytes + g * GROUP_BYTES, staged, staged_chars);
    written += wrap_lines(staged_chars, staged * GROUP_CHARS, lines, output + written);
  }
  return written;
}

// The groups from `column` to the next place where a line of 76 starts with a group: 5 * k
// characters end a line when 5 * k = 76 - column modulo 76, and 61 is 5's inverse modulo 76.
constexpr std::size_t groups_to_line_start(std::size_t column) {
  return (DEFAULT_LINE_LENGTH - column) % DEFAULT_LINE_LENGTH * 61 % DEFAULT_LINE_LENGTH;
}
static_assert(GROUP_CHARS * 61 % DEFAULT_LINE_LENGTH == 1);

}  // namespace

std::size_t encode_chunk(const kernel& k, const unsigned char* bytes, std::size_t groups,
                         line_layout& lines, unsigned char* output) {
  if (lines.line_length == 0) {
    k.encode_groups(bytes, groups, output);
    return groups * GROUP_CHARS;
  }
  std::size_t written = 0;
  std::size_t g = 0;
  // Whole stages from a line's start, where the kernel lays out lines of 76 itself; a stream
  // fed in pieces reaches such a start within 76 groups.
  if (k.encode_lines != nullptr && lines.line_length == DEFAULT_LINE_LENGTH) {
    const std::size_t before = groups_to_line_start(lines.column);
    if (before + ENCODER_STAGE_GROUPS <= groups) {
      written = encode_staged(k, bytes, before, lines, output);
      const std::size_t stages = (groups - before) / ENCODER_STAGE_GROUPS;
      k.encode_lines(bytes + before * GROUP_BYTES, stages, output + written);
      written += stages * ENCODER_STAGE_TEXT;
      g = before + stages * ENCODER_STAGE_GROUPS;
    }
  }
  return written + encode_staged(k, bytes + g * GROUP_BYTES, groups - g, lines, output + written);
}

std::size_t encode_from(const kernel& k, const unsigned char* data, std::size_t size,
                        unsigned char* carry_bytes, std::size_t& carry, line_layout& lines,
                        unsigned char* text) {
  // No data may come as a null pointer, which no copy may be given.
  if (size == 0) {
    return 0;
  }
  std::size_t written = 0;
  if (carry > 0) {
    // The carried bytes complete a group with the first of the new ones, if there are enough;
    // `carry_bytes` holds three.
    unsigned char group[GROUP_BYTES];
    std::memcpy(group, carry_bytes, carry);
    const std::size_t taken = std::min(GROUP_BYTES - carry, size);
    std::memcpy(group + carry, data, taken);
    carry += taken;
    data += taken;
    size -= taken;
    if (carry < GROUP_BYTES) {
      std::memcpy(carry_bytes, group, carry);
      return 0;
    }
    written += encode_chunk(k, group, 1, lines, text);
    carry = 0;
  }
  const std::size_t groups = size / GROUP_BYTES;
  written += encode_chunk(k, data, groups, lines, text + written);
  carry = size % GROUP_BYTES;
  std::memcpy(carry_bytes, data + groups * GROUP_BYTES, carry);
  return written;
}

std::size_t encode_end(const unsigned char* carry_bytes, std::size_t carry, line_layout& lines,
                       unsigned char* text) {
  unsigned char chars[GROUP_CHARS];
  const std::size_t count = encode_final_group(carry_bytes, carry, chars);
  std::size_t written = wrap_lines(chars, count, lines, text);
  if (lines.column > 0) {
    text[written++] = '\n';
  }
  return written;
}

}  // namespace b90
