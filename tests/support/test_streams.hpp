// Streams whose reads the test controls, and capture of what a filter writes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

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

}  // namespace b90::testing
