#include "filter_driver.hpp"

#include <b90.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fd_io.hpp"

namespace b90 {

namespace {

constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_OUTPUT = 1;

int report(stream_status status, const char* input_name) {
  switch (status) {
    case stream_status::done:
      return 0;
    case stream_status::unreadable:
    case stream_status::read_failed:
      print_error("Error reading %s\n", input_name);
      return 1;
    case stream_status::write_failed:
      print_error("Error writing standard output\n");
      return 1;
    case stream_status::fault_found:
      break;  // the filters do not check
  }
  return 1;
}

bool write_text(const char* text) {
  return write_all(STANDARD_OUTPUT, text, std::strlen(text));
}

}  // namespace

int run_filter(int argc, char** argv, const char* usage_arguments, stream_filter filter,
               input_kind input_kind) {
  set_binary_mode(STANDARD_OUTPUT);
  if (b90_kernel() == nullptr) {
    print_error(
        "B90_KERNEL names no kernel: '%s' (the kernels are scalar, sse4.1, avx2, avx512, neon "
        "and simd128)\n",
        kernel_named());
    return 1;
  }

  if (argc > 2) {
    const bool written = write_text(argv[0]) && write_text(usage_arguments) && write_text("\n");
    return report(written ? stream_status::done : stream_status::write_failed, nullptr);
  }

  int input = STANDARD_INPUT;
  const char* input_name = "standard input";
  if (argc == 2) {
    input_name = argv[1];
    input = open_input(input_name);
    if (input < 0) {
      return report(stream_status::read_failed, input_name);
    }
  } else if (input_kind == input_kind::binary) {
    set_binary_mode(STANDARD_INPUT);
  }

  int status = 0;
  // With standard output closed, the input gets its descriptor: it is the same file then, but
  // opened for reading only, so the first write fails and is reported as such.
  if (input != STANDARD_OUTPUT && reads_own_output(input, STANDARD_OUTPUT)) {
    // Reading on would read what was just written, until the disk is full.
    print_error("Error reading %s: input file is output file\n", input_name);
    status = 1;
  } else {
    enlarge_if_pipe(input);
    enlarge_if_pipe(STANDARD_OUTPUT);
    // Allocated once for the program's life, outside the stack.
    static stream_buffers buffers;
    status = report(filter(buffers, input, STANDARD_OUTPUT), input_name);
  }
  if (input != STANDARD_INPUT) {
    close_input(input);
  }
  return status;
}

}  // namespace b90
