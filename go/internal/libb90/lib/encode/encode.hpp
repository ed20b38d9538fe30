// Encoding bytes as base-90 group text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dispatch/kernel.hpp"
#include "format/format.hpp"
#include "format/layout.hpp"

namespace b90 {

// Writes the five characters of a group value, least significant digit first.
void encode_group(std::uint32_t value, unsigned char* chars);

// Writes the characters of the last `size` bytes (1 to 3): the size + 1 lowest digits of their
// value. Returns that count; 0 for no bytes.
std::size_t encode_final_group(const unsigned char* bytes, std::size_t size, unsigned char* chars);

// Groups are encoded a stage at a time (ENCODER_STAGE_GROUPS, format/layout.hpp) before their
// lines are laid out: a stage stays in the first-level cache, and 152 is a multiple of every
// kernel's step, so no scalar tail is left.

// Where the text stands in its lines: characters per line (0: one unbroken line) and the
// length of the unfinished one.
struct line_layout {
  std::size_t line_length;
  std::size_t column;
};

// Copies `size` characters to `output`, ending a line after every line_length of them, and
// returns the bytes written.
std::size_t wrap_lines(const unsigned char* chars, std::size_t size, line_layout& lines,
                       unsigned char* output);

// Encodes `groups` complete groups of `bytes` into `output` in lines, and returns the bytes
// written: 5 per group plus the line feeds among them.
std::size_t encode_chunk(const kernel& k, const unsigned char* bytes, std::size_t groups,
                         line_layout& lines, unsigned char* output);

// Encodes data[0, size) behind the `carry` bytes (0 to 3) of `carry_bytes` into `text` in
// lines, and returns the bytes written: the characters of every group completed and the line
// feeds among them. The bytes of an unfinished group go to `carry_bytes` and `carry` becomes
// their count.
std::size_t encode_from(const kernel& k, const unsigned char* data, std::size_t size,
                        unsigned char* carry_bytes, std::size_t& carry, line_layout& lines,
                        unsigned char* text);

// Writes the characters of the `carry` bytes of a last, partial group and the line feed that
// ends the last line, if it has begun; returns the bytes written.
std::size_t encode_end(const unsigned char* carry_bytes, std::size_t carry, line_layout& lines,
                       unsigned char* text);

}  // namespace b90
