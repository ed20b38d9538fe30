// Every job on every kernel this CPU runs, in memory, through the C API's calls with the kernel
// named: decoding (b90_decode) text unbroken, in the encoder's lines of 76, in CRLF lines, in
// indented lines and in ragged lines of 50 to 90; encoding (b90_encode) unbroken and into lines
// of 76; the check (b90_check) unbroken and in lines of 76; and counting digits, as exact sizing
// does. Each at 4 KiB, 64 KiB and 1 MiB of text (or data), as the time of the baseline kernel
// over the kernel's (x2.00: twice as fast), and each decode layout as its time over unbroken
// text's on the same kernel. Medians of interleaved rounds; no Google Benchmark, so that it runs
// in every build.
// usage: kernel_table [BASELINE] [ROUNDS]   (BASELINE a kernel's name; default avx2 where the
//                                           build has it, else scalar; ROUNDS default 15)
#include <b90.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "api/api_with_kernel.hpp"
#include "bench_support.hpp"
#include "dispatch/kernel.hpp"

namespace {

using b90::bench::median;
using b90::bench::random_bytes;

constexpr std::size_t SIZES[] = {4 << 10, 64 << 10, 1 << 20};

// Canonical text of `size` bytes in a layout: lines of `length` digits (0: unbroken; ragged:
// 50 to 90), each ended by `end` and followed by `indentation`.
std::string text_of(std::size_t size, std::size_t length, const char* end, const char* indentation,
                    bool ragged) {
  const std::string data = random_bytes(size);
  std::string digits(b90_encoded_size(size, 0), '\0');
  std::size_t written = 0;
  b90_encode(data.data(), size, 0, digits.data(), digits.size(), &written);
  digits.resize(written);
  if (length == 0 && !ragged) {
    return digits.substr(0, size);
  }
  std::mt19937 random(5);
  std::string text;
  for (std::size_t i = 0; i < digits.size() && text.size() < size;) {
    const std::size_t line = ragged ? 50 + random() % 41 : length;
    text += indentation;
    text += digits.substr(i, line);
    text += end;
    i += line;
  }
  text.resize(std::min(size, text.size()));
  return text;
}

struct layout {
  const char* name;
  std::size_t length;
  const char* end;
  const char* indentation;
  bool ragged;
};

const layout DECODE_LAYOUTS[] = {{"unbroken", 0, "", "", false},
                                 {"LF 76", 76, "\n", "", false},
                                 {"CRLF 76", 76, "\r\n", "", false},
                                 {"2 spaces + LF 76", 76, "\n", "  ", false},
                                 {"ragged 50-90", 0, "\n", "", true}};

// A row: one job at one size, timed on every kernel.
struct row {
  std::string job;
  std::size_t size;
  std::function<std::size_t(const b90::kernel&)> run;
  std::vector<std::vector<double>> ns;  // by kernel, a time a round
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<const b90::kernel*> kernels;
  for (const b90::kernel* k : b90::all_kernels()) {
    if (k->is_supported()) {
      kernels.push_back(k);
    }
  }
  const char* named = argc > 1 ? argv[1] : nullptr;
  std::size_t base = 0;
  for (std::size_t i = 0; i < kernels.size(); ++i) {
    if (named != nullptr ? std::strcmp(kernels[i]->name, named) == 0
                         : std::strcmp(kernels[i]->name, "avx2") == 0) {
      base = i;
    }
  }
  if (named != nullptr && std::strcmp(kernels[base]->name, named) != 0) {
    std::fprintf(stderr, "kernel_table: this CPU or build has no kernel %s\n", named);
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 15;

  static std::vector<unsigned char> out(4 << 20);
  std::vector<row> rows;
  std::vector<std::string*> inputs;  // kept for the rows' lifetime
  for (const std::size_t size : SIZES) {
    for (const layout& l : DECODE_LAYOUTS) {
      const std::string* text = inputs.emplace_back(
          new std::string(text_of(size, l.length, l.end, l.indentation, l.ragged)));
      rows.push_back({std::string("decode ") + l.name,
                      size,
                      [text](const b90::kernel& k) {
                        std::size_t written = 0;
                        b90::api::decode_with(k, text->data(), text->size(), out.data(), out.size(),
                                              &written);
                        return written;
                      },
                      {}});
    }
    const std::string* data = inputs.emplace_back(new std::string(random_bytes(size)));
    for (const std::size_t line : {std::size_t{0}, std::size_t{B90_LINE_LENGTH}}) {
      rows.push_back({line == 0 ? "encode unbroken" : "encode LF 76",
                      size,
                      [data, line](const b90::kernel& k) {
                        std::size_t written = 0;
                        b90::api::encode_with(k, data->data(), data->size(), line, out.data(),
                                              out.size(), &written);
                        return written;
                      },
                      {}});
    }
    for (const layout& l : {DECODE_LAYOUTS[0], DECODE_LAYOUTS[1]}) {
      const std::string* text = inputs.emplace_back(
          new std::string(text_of(size, l.length, l.end, l.indentation, false)));
      rows.push_back({std::string("check ") + l.name,
                      size,
                      [text](const b90::kernel& k) {
                        b90_checker checker;
                        b90_checker_init(&checker);
                        b90::api::checker_update_with(
                            k, checker, reinterpret_cast<const unsigned char*>(text->data()),
                            text->size());
                        return static_cast<std::size_t>(checker.result.fault);
                      },
                      {}});
      if (l.length == B90_LINE_LENGTH) {
        rows.push_back({"count digits LF 76",
                        size,
                        [text](const b90::kernel& k) {
                          return k.count_digits(
                              reinterpret_cast<const unsigned char*>(text->data()), text->size());
                        },
                        {}});
      }
    }
  }

  // Each round times every row on every kernel, for about a millisecond each.
  for (row& r : rows) {
    r.ns.resize(kernels.size());
  }
  std::vector<std::size_t> reps(rows.size() * kernels.size(), 1);
  volatile std::size_t sink = 0;
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t k = 0; k < kernels.size(); ++k) {
        std::size_t& n = reps[i * kernels.size() + k];
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t j = 0; j < n; ++j) {
          sink = sink + rows[i].run(*kernels[k]);
        }
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        if (round < 0) {
          n = std::max<std::size_t>(1, static_cast<std::size_t>(1e6 / std::max(ns, 1.0)));
        } else {
          rows[i].ns[k].push_back(ns / static_cast<double>(n));
        }
      }
    }
  }

  std::printf("%-24s %8s", "times faster than", "size");
  for (const b90::kernel* k : kernels) {
    std::printf(" %9s", k->name);
  }
  std::printf("   baseline %s, GB/s | time over unbroken's\n", kernels[base]->name);
  double unbroken[std::size(SIZES)][16] = {};
  for (const row& r : rows) {
    const std::size_t s =
        static_cast<std::size_t>(std::find(std::begin(SIZES), std::end(SIZES), r.size) - SIZES);
    const double base_ns = median(r.ns[base]);
    std::printf("%-24s %7zuK", r.job.c_str(), r.size >> 10);
    for (std::size_t k = 0; k < kernels.size(); ++k) {
      std::printf("    x%5.2f", base_ns / median(r.ns[k]));
    }
    std::printf("   %6.1f", static_cast<double>(r.size) / base_ns);
    if (r.job.rfind("decode ", 0) == 0) {
      std::printf("  |");
      for (std::size_t k = 0; k < kernels.size(); ++k) {
        if (r.job == "decode unbroken") {
          unbroken[s][k] = median(r.ns[k]);
        }
        std::printf(" %s %.2f", kernels[k]->name, median(r.ns[k]) / unbroken[s][k]);
      }
    }
    std::printf("\n");
  }
  for (std::string* input : inputs) {
    delete input;
  }
  return 0;
}
