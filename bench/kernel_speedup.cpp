// The chunk benchmark's speed-ups without Google Benchmark, for builds that lack it, such as a
// cross build run under emulation: how many times faster than scalar each kernel decodes a
// chunk of each kind of text, and encodes a chunk of data (without line breaks and in lines of 76).
// Prints one line per kind and kernel.
#include <chrono>
#include <cstdio>
#include <string>

#include "chunk_texts.hpp"
#include "encode/encode.hpp"

namespace {

// Nanoseconds per call of `step`, over at least a fifth of a second.
template <class Step>
double chunk_ns(Step step) {
  volatile std::size_t sink = 0;
  std::size_t chunks = 0;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double, std::nano> elapsed{};
  do {
    for (int i = 0; i < 16; ++i) {
      sink = sink + step();
    }
    chunks += 16;
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed.count() < 2e8);
  return elapsed.count() / static_cast<double>(chunks);
}

double decode_ns(const b90::kernel& kernel, const std::string& text) {
  static unsigned char output[b90::bench::CHUNK_DATA_SIZE];
  return chunk_ns([&] { return b90::bench::decode_one_chunk(kernel, text, output); });
}

double encode_ns(const b90::kernel& kernel, const std::string& data, std::size_t line_length) {
  static unsigned char text[2 * b90::bench::CHUNK_TEXT_SIZE];
  return chunk_ns([&] {
    b90::line_layout lines{line_length, 0};
    return b90::encode_chunk(kernel, reinterpret_cast<const unsigned char*>(data.data()),
                             data.size() / b90::GROUP_BYTES, lines, text);
  });
}

}  // namespace

int main() {
  for (const char* kind : b90::bench::TEXT_KINDS) {
    const std::string text = b90::bench::chunk_text(kind);
    const double scalar = decode_ns(b90::scalar_kernel(), text);
    for (const b90::kernel* kernel : b90::all_kernels()) {
      if (kernel->is_supported() && kernel != &b90::scalar_kernel()) {
        std::printf("decode %-20s %-8s %6.2fx scalar\n", kind, kernel->name,
                    scalar / decode_ns(*kernel, text));
      }
    }
  }
  const std::string data = b90::bench::digits(b90::bench::CHUNK_DATA_SIZE);
  for (const b90::bench::line_kind kind : b90::bench::LINE_KINDS) {
    const double scalar = encode_ns(b90::scalar_kernel(), data, kind.line_length);
    for (const b90::kernel* kernel : b90::all_kernels()) {
      if (kernel->is_supported() && kernel != &b90::scalar_kernel()) {
        std::printf("encode %-20s %-8s %6.2fx scalar\n", kind.name, kernel->name,
                    scalar / encode_ns(*kernel, data, kind.line_length));
      }
    }
  }
  return 0;
}
