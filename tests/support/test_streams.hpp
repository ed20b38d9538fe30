// Streams whose reads the test controls, and capture of what a filter writes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "decode/base90_decode.hpp"

namespace b90::testing {

struct scripted_input {
  std::string bytes;
  std::size_t max_read = 0;                    // 0: deliver as much as asked
  std::size_t fail_after = std::string::npos;  // a read past this many bytes fails
  std::size_t position = 0;
};

// A read-only stream over `source`, which must outlive it.
std::FILE* open_scripted_input(scripted_input& source);

// Runs `filter` from `input` into a memory stream and returns what it wrote; `written` gets the
// filter's result.
using stream_function = std::function<bool(std::FILE* input, std::FILE* output)>;
std::string capture_output(const stream_function& filter, std::FILE* input,
                           bool* written = nullptr);

// Decodes `text` with `kernel` through a stream that delivers at most `max_read` bytes a read.
std::string decode_text(const std::string& text,
                        const decode_kernel& kernel = scalar_decode_kernel(),
                        std::size_t max_read = 0);

// Drives decode_chunk directly with reads of the sizes in `read_sizes`, taken in turn and
// again from the first, each cut to the room left in the chunk. Reads through stdio are filled
// to the full count, so this is how reads shorter than a chunk reach the decoder.
std::string decode_in_reads(std::string_view text, const decode_kernel& kernel,
                            std::span<const std::size_t> read_sizes);

inline std::string decode_in_reads(std::string_view text, const decode_kernel& kernel,
                                   std::size_t read_size) {
  return decode_in_reads(text, kernel, std::span(&read_size, 1));
}

}  // namespace b90::testing
