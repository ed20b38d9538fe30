#include "test_streams.hpp"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace b90::testing {

namespace {

ssize_t scripted_read(void* cookie, char* buffer, std::size_t size) {
  auto& source = *static_cast<scripted_input*>(cookie);
  if (source.position >= source.fail_after) {
    errno = EIO;
    return -1;
  }
  std::size_t count = std::min(size, source.bytes.size() - source.position);
  if (source.max_read != 0) {
    count = std::min(count, source.max_read);
  }
  if (source.fail_after != std::string::npos) {
    count = std::min(count, source.fail_after - source.position);
  }
  std::memcpy(buffer, source.bytes.data() + source.position, count);
  source.position += count;
  return static_cast<ssize_t>(count);
}

}  // namespace

std::FILE* open_scripted_input(scripted_input& source) {
  cookie_io_functions_t functions{};
  functions.read = scripted_read;
  return fopencookie(&source, "rb", functions);
}

std::string capture_output(const stream_function& filter, std::FILE* input, bool* written) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* output = open_memstream(&buffer, &size);
  const bool ok = filter(input, output);
  std::fclose(output);
  std::string result(buffer, size);
  std::free(buffer);
  if (written != nullptr) {
    *written = ok;
  }
  return result;
}

}  // namespace b90::testing
