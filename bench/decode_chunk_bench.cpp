// In-memory chunk decode: every kernel this CPU runs against the scalar reference, on three
// kinds of text. x_scalar is how many times faster than scalar a kernel is on the same text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "decode/base90_decode.hpp"

namespace {

using b90::decode_kernel;

// A fixed pseudo-random stream of digits, so every run decodes the same text.
std::string digits(std::size_t size) {
  std::string text(size, '\0');
  std::uint32_t state = 2463534242u;
  for (char& c : text) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(b90::DIGIT_OFFSET + state % b90::DIGIT_BASE);
  }
  return text;
}

// One chunk of text shaped as `kind` says.
std::string chunk_text(const std::string& kind) {
  const std::string plain = digits(b90::INPUT_CHUNK_SIZE);
  std::string text;
  for (std::size_t i = 0; text.size() < b90::INPUT_CHUNK_SIZE; ++i) {
    text.push_back(plain[i]);
    if (kind == "wrapped" && i % 76 == 75) {
      text.push_back('\n');
    } else if (kind == "every_third_skipped" && i % 3 == 2) {
      text.push_back(' ');
    }
  }
  text.resize(b90::INPUT_CHUNK_SIZE);
  return text;
}

// Nanoseconds per chunk of the scalar kernel, by kind of text; it runs first for each kind.
std::map<std::string, double> scalar_chunk_ns;

void decode_chunks(benchmark::State& state, const decode_kernel* kernel, std::string kind) {
  const std::string text = chunk_text(kind);
  unsigned char chunk[b90::INPUT_CHUNK_SIZE];
  unsigned char output[b90::OUTPUT_CHUNK_SIZE];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // Compaction works in place, so every chunk starts from a fresh copy, as after a read.
    std::memcpy(chunk, text.data(), text.size());
    std::size_t carry = 0;
    benchmark::DoNotOptimize(b90::decode_chunk(*kernel, chunk, carry, text.size(), output));
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  const double chunk_ns = elapsed.count() / static_cast<double>(state.iterations());
  if (kernel == &b90::scalar_decode_kernel()) {
    scalar_chunk_ns[kind] = chunk_ns;
  }
  state.counters["x_scalar"] = scalar_chunk_ns[kind] / chunk_ns;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const bool registered = [] {
  for (const char* kind : {"unbroken", "wrapped", "every_third_skipped"}) {
    for (const decode_kernel* kernel : b90::all_decode_kernels()) {
      if (kernel->is_supported()) {
        benchmark::RegisterBenchmark((std::string(kind) + "/" + kernel->name).c_str(),
                                     decode_chunks, kernel, std::string(kind));
      }
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
