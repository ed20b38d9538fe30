// Encodes its input and decodes the text again with every kernel this CPU runs; anything but
// the input itself stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "decode/base90_decode.hpp"
#include "encode/base90_encode.hpp"
#include "test_streams.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  b90::testing::scripted_input source{bytes};
  std::FILE* input = b90::testing::open_scripted_input(source);
  const std::string text = b90::testing::capture_output(
      [](std::FILE* in, std::FILE* out) { return b90::encode_stream(in, out); }, input);
  std::fclose(input);

  for (const b90::decode_kernel* kernel : b90::all_kernels()) {
    if (kernel->is_supported() &&
        b90::testing::decode_in_reads(text, *kernel, b90::INPUT_CHUNK_SIZE) != bytes) {
      std::fprintf(stderr, "the %s kernel does not give back the encoded bytes\n", kernel->name);
      std::abort();
    }
  }
  return 0;
}
