// One chunk in memory, every kernel this CPU runs against the scalar reference: decoding three
// kinds of text, and encoding 8000 random bytes without line breaks and into lines of 76.
// x_scalar is how many times faster than scalar a kernel is on the same input.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "chunk_texts.hpp"
#include "encode/encode.hpp"

namespace {

// Nanoseconds per chunk of the scalar kernel, by kind of input; it runs first for each kind.
std::map<std::string, double> scalar_chunk_ns;

template <class Kernel, class Step>
void chunks(benchmark::State& state, const Kernel* kernel, const Kernel* scalar, std::string kind,
            std::size_t input_size, Step step) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(step(*kernel));
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  const double chunk_ns = elapsed.count() / static_cast<double>(state.iterations());
  if (kernel == scalar) {
    scalar_chunk_ns[kind] = chunk_ns;
  }
  state.counters["x_scalar"] = scalar_chunk_ns[kind] / chunk_ns;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input_size));
}

void decode_chunks(benchmark::State& state, const b90::kernel* kernel, std::string kind) {
  const std::string text = b90::bench::chunk_text(kind);
  unsigned char output[b90::bench::CHUNK_DATA_SIZE];
  chunks(state, kernel, &b90::scalar_kernel(), kind, text.size(),
         [&](const b90::kernel& k) { return b90::bench::decode_one_chunk(k, text, output); });
}

void encode_chunks(benchmark::State& state, const b90::kernel* kernel, b90::bench::line_kind kind) {
  const std::string data = b90::bench::digits(b90::bench::CHUNK_DATA_SIZE);
  unsigned char text[2 * b90::bench::CHUNK_TEXT_SIZE];
  chunks(state, kernel, &b90::scalar_kernel(), std::string("encode_") + kind.name, data.size(),
         [&](const b90::kernel& k) {
           b90::line_layout lines{kind.line_length, 0};
           return b90::encode_chunk(k, reinterpret_cast<const unsigned char*>(data.data()),
                                    data.size() / b90::GROUP_BYTES, lines, text);
         });
}

const bool registered = [] {
  for (const char* kind : b90::bench::TEXT_KINDS) {
    for (const b90::kernel* kernel : b90::all_kernels()) {
      if (kernel->is_supported()) {
        benchmark::RegisterBenchmark((std::string("decode_") + kind + "/" + kernel->name).c_str(),
                                     decode_chunks, kernel, std::string(kind));
      }
    }
  }
  for (const b90::bench::line_kind kind : b90::bench::LINE_KINDS) {
    for (const b90::kernel* kernel : b90::all_kernels()) {
      if (kernel->is_supported()) {
        benchmark::RegisterBenchmark(
            (std::string("encode_") + kind.name + "/" + kernel->name).c_str(), encode_chunks,
            kernel, kind);
      }
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
