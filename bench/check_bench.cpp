// The check and exact sizing against decoding, 1 MiB of the encoder's text in memory, with every
// kernel this CPU runs: unbroken and in lines of 76. x_decode is the call's rate over decoding
// the same text with the same kernel in the same run, the output sized by b90_decoded_size_max:
// 1 means it costs what decoding costs.
#include <b90.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "api/api_with_kernel.hpp"
#include "chunk_texts.hpp"

namespace {

constexpr std::size_t SIZE = 1 << 20;

const std::string& text(std::size_t line_length) {
  static std::map<std::size_t, std::string> texts;
  std::string& lines = texts[line_length];
  if (lines.empty()) {
    const std::string data = b90::bench::digits(SIZE);  // any bytes will do
    lines.resize(b90_encoded_size(SIZE, line_length));
    std::size_t written = 0;
    b90_encode(data.data(), SIZE, line_length, lines.data(), lines.size(), &written);
  }
  return lines;
}

std::size_t decode_into_most(const b90::kernel& kernel, const std::string& text,
                             unsigned char* out) {
  std::size_t written = 0;
  b90::api::decode_with(kernel, text.data(), text.size(), out, b90_decoded_size_max(text.size()),
                        &written);
  return written;
}

// The output sized exactly first, as a caller that allocates just enough does.
std::size_t decode_into_exact(const b90::kernel& kernel, const std::string& text,
                              unsigned char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t room = b90_decoded_size_max(kernel.count_digits(bytes, text.size()));
  std::size_t written = 0;
  b90::api::decode_with(kernel, text.data(), text.size(), out, room, &written);
  return written;
}

std::size_t check(const b90::kernel& kernel, const std::string& text, unsigned char*) {
  b90_checker checker;
  b90_checker_init(&checker);
  b90::api::checker_update_with(kernel, checker,
                                reinterpret_cast<const unsigned char*>(text.data()), text.size());
  b90_check_result result;
  b90_checker_finish(&checker, &result);
  return result.fault;
}

// Nanoseconds of decoding into the most room, by text and kernel; it runs first for each.
std::map<std::string, double> decode_ns;

void run(benchmark::State& state, const b90::kernel* kernel, std::size_t line_length,
         std::size_t (*call)(const b90::kernel&, const std::string&, unsigned char*),
         bool is_baseline) {
  const std::string& input = text(line_length);
  std::vector<unsigned char> out(b90_decoded_size_max(input.size()));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(*kernel, input, out.data()));
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  const double ns = elapsed.count() / static_cast<double>(state.iterations());
  const std::string key = std::to_string(line_length) + kernel->name;
  if (is_baseline) {
    decode_ns[key] = ns;
  }
  state.counters["x_decode"] = decode_ns[key] / ns;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

const bool registered = [] {
  const struct {
    const char* name;
    std::size_t (*call)(const b90::kernel&, const std::string&, unsigned char*);
  } calls[] = {
      {"b90_decode", decode_into_most},
      {"b90_check", check},
      {"sized_b90_decode", decode_into_exact},
  };
  for (const b90::bench::line_kind lines : b90::bench::LINE_KINDS) {
    for (const b90::kernel* kernel : b90::all_kernels()) {
      if (!kernel->is_supported()) {
        continue;
      }
      for (const auto& c : calls) {
        benchmark::RegisterBenchmark(
            (std::string(lines.name) + "/" + kernel->name + "/" + c.name).c_str(), run, kernel,
            lines.line_length, c.call, c.call == decode_into_most);
      }
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
