// Encodes its input with every encode kernel this CPU runs and decodes the text again with
// every decode kernel; anything but the input itself stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codec_calls.hpp"

namespace {

void fail(const char* what, const char* kernel) {
  std::fprintf(stderr, "%s differs for the %s kernel\n", what, kernel);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string reference_text;
  for (const b90::kernel* encoder : b90::all_kernels()) {
    if (!encoder->is_supported()) {
      continue;
    }
    const std::string text = b90::support::encode_text(bytes, *encoder);
    if (encoder == &b90::scalar_kernel()) {
      reference_text = text;
    } else if (text != reference_text) {
      fail("the text", encoder->name);
    }
  }

  for (const b90::kernel* decoder : b90::all_kernels()) {
    if (decoder->is_supported() &&
        b90::support::decode_text(reference_text, *decoder, 1 + size % 9999) != bytes) {
      fail("the round trip", decoder->name);
    }
  }
  return 0;
}
