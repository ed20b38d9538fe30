#include "filter_driver.hpp"

#include <cstddef>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace b90 {

namespace {

// With stdio's default of a few KiB the system calls take more time than all of the decoding;
// a fixed size keeps memory constant.
constexpr std::size_t STREAM_BUFFER_SIZE = 128 * 1024;

// Set once per stream, before its first read or write.
void enlarge_buffer(std::FILE* stream, char* buffer) {
  std::setvbuf(stream, buffer, _IOFBF, STREAM_BUFFER_SIZE);
}

// Binary data must pass untouched: no CR before LF, no end at byte 26.
void set_binary_mode(std::FILE* stream) {
#ifdef _WIN32
  _setmode(_fileno(stream), _O_BINARY);
#else
  (void)stream;
#endif
}

// What stdio still holds counts as written only once it has been flushed without error.
bool finish_output(std::FILE* output) {
  return std::fflush(output) == 0 && !std::ferror(output);
}

int report(bool read_failed, const char* input_name, bool write_failed) {
  if (read_failed) {
    std::fprintf(stderr, "Error reading %s\n", input_name);
  }
  if (write_failed) {
    std::fputs("Error writing standard output\n", stderr);
  }
  return read_failed || write_failed ? 1 : 0;
}

}  // namespace

int run_filter(int argc, char** argv, const char* usage_arguments, stream_filter filter,
               input_kind input) {
  // Static: stdio may still use them while the process exits.
  static char input_buffer[STREAM_BUFFER_SIZE];
  static char output_buffer[STREAM_BUFFER_SIZE];
  set_binary_mode(stdout);
  enlarge_buffer(stdout, output_buffer);

  if (argc > 2) {
    std::printf("%s%s\n", argv[0], usage_arguments);
    return report(false, nullptr, !finish_output(stdout));
  }

  if (argc < 2) {
    if (input == input_kind::binary) {
      set_binary_mode(stdin);
    }
    enlarge_buffer(stdin, input_buffer);
    const bool written = filter(stdin, stdout);
    const bool read_failed = std::ferror(stdin) != 0;
    return report(read_failed, "standard input", !(finish_output(stdout) && written));
  }

  const char* path = argv[1];
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return report(true, path, false);
  }
  enlarge_buffer(file, input_buffer);
  const bool written = filter(file, stdout);
  const bool read_failed = std::ferror(file) != 0;
  std::fclose(file);
  return report(read_failed, path, !(finish_output(stdout) && written));
}

}  // namespace b90
