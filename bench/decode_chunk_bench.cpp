// In-memory chunk decode: every kernel this CPU runs against the scalar reference, on three
// kinds of text. x_scalar is how many times faster than scalar a kernel is on the same text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "chunk_texts.hpp"

namespace {

using b90::decode_kernel;

// Nanoseconds per chunk of the scalar kernel, by kind of text; it runs first for each kind.
std::map<std::string, double> scalar_chunk_ns;

void decode_chunks(benchmark::State& state, const decode_kernel* kernel, std::string kind) {
  const std::string text = b90::bench::chunk_text(kind);
  unsigned char chunk[b90::CHUNK_TEXT_SIZE];
  unsigned char output[b90::CHUNK_DATA_SIZE];
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(b90::bench::decode_one_chunk(*kernel, text, chunk, output));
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
  for (const char* kind : b90::bench::TEXT_KINDS) {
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
