// The chunk benchmark's speed-ups without Google Benchmark, for builds that lack it, such as a
// cross build run under emulation: how many times faster than scalar each kernel decodes a
// chunk of each kind of text. Prints one line per kind and kernel.
#include <chrono>
#include <cstdio>
#include <string>

#include "chunk_texts.hpp"

namespace {

// Nanoseconds per chunk, over at least a fifth of a second.
double chunk_ns(const b90::decode_kernel& kernel, const std::string& text) {
  static unsigned char chunk[b90::CHUNK_TEXT_SIZE];
  static unsigned char output[b90::CHUNK_DATA_SIZE];
  volatile std::size_t sink = 0;
  std::size_t chunks = 0;
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double, std::nano> elapsed{};
  do {
    for (int i = 0; i < 16; ++i) {
      sink = sink + b90::bench::decode_one_chunk(kernel, text, chunk, output);
    }
    chunks += 16;
    elapsed = std::chrono::steady_clock::now() - start;
  } while (elapsed.count() < 2e8);
  return elapsed.count() / static_cast<double>(chunks);
}

}  // namespace

int main() {
  for (const char* kind : b90::bench::TEXT_KINDS) {
    const std::string text = b90::bench::chunk_text(kind);
    const double scalar = chunk_ns(b90::scalar_decode_kernel(), text);
    for (const b90::decode_kernel* kernel : b90::all_decode_kernels()) {
      if (kernel->is_supported() && kernel != &b90::scalar_decode_kernel()) {
        std::printf("%-20s %-8s %6.2fx scalar\n", kind, kernel->name,
                    scalar / chunk_ns(*kernel, text));
      }
    }
  }
  return 0;
}
