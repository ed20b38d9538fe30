#include "test_streams.hpp"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "decode/base90_decode.hpp"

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

std::string decode_text(const std::string& text, const decode_kernel& kernel,
                        std::size_t max_read) {
  scripted_input source{text, max_read};
  std::FILE* input = open_scripted_input(source);
  std::string decoded = capture_output(
      [&kernel](std::FILE* in, std::FILE* out) { return decode_stream_with(kernel, in, out); },
      input);
  std::fclose(input);
  return decoded;
}

std::string decode_in_reads(std::string_view text, const decode_kernel& kernel,
                            std::span<const std::size_t> read_sizes) {
  unsigned char chunk[INPUT_CHUNK_SIZE];
  unsigned char output[OUTPUT_CHUNK_SIZE];
  std::string decoded;
  std::size_t carry = 0;
  std::size_t position = 0;
  for (std::size_t i = 0; position < text.size(); ++i) {
    const std::size_t asked = std::max<std::size_t>(read_sizes[i % read_sizes.size()], 1);
    const std::size_t count = std::min({asked, INPUT_CHUNK_SIZE - carry, text.size() - position});
    std::memcpy(chunk + carry, text.data() + position, count);
    position += count;
    const std::size_t size = decode_chunk(kernel, chunk, carry, count, output);
    decoded.append(reinterpret_cast<const char*>(output), size);
  }
  const std::size_t size = decode_final_group(chunk, carry, output);
  decoded.append(reinterpret_cast<const char*>(output), size);
  return decoded;
}

}  // namespace b90::testing
