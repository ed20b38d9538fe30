// Output sizes in size_t arithmetic that reports overflow instead of wrapping.
#pragma once

#include <cstddef>
#include <optional>

namespace b90::api {

// The characters of `size` bytes: 5 per group of 4, k + 1 for a last run of k.
std::optional<std::size_t> encoded_chars(std::size_t size);

// The bytes `chars` characters take when laid out from `column` of lines of `line_length`
// (0: no breaks), with a line feed after every full line, and after the last one too when
// `end_last_line`.
std::optional<std::size_t> with_line_feeds(std::size_t chars, std::size_t line_length,
                                           std::size_t column, bool end_last_line);

// The bytes `digits` digits decode to, `carry` of them already held: 4 per group of 5.
std::size_t group_bytes(std::size_t digits, std::size_t carry);

// How many bytes of text[0, size) are digits, counted by the best kernel.
std::size_t count_digits(const unsigned char* text, std::size_t size);

}  // namespace b90::api
