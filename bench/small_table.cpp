// Every job on every kernel this CPU runs on short values, through the C API's calls with the
// kernel named: decoding (b90_decode, room exactly the data's size), the check (b90_check), strict
// decoding (b90_decoder_update_in_place_checked on a copy of the text, the copy included, as a
// binding does it) and encoding (b90_encode), each on text unbroken and in lines of 76, at 16,
// 64, 256, 1000 and 4096 bytes of data. Nanoseconds a call, medians of interleaved rounds; no
// Google Benchmark, so that it runs in every build.
// usage: small_table [ROUNDS] [--tsv] [--only=WORDS] [--sizes=N,N,...]
//   ROUNDS default 21; --tsv: one row a job, size and kernel, tab-separated, for scripts;
//   --only: only the timings whose "JOB BYTES KERNEL" holds WORDS (for a profile of one, e.g.
//   --only="decode LF 76 16 avx2"); --sizes: other sizes of data than 16,64,256,1000,4096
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

constexpr std::size_t SIZES[] = {16, 64, 256, 1000, 4096};

// The sizes of a comma-separated list, as --sizes gives them.
std::vector<std::size_t> sizes_of(const char* list) {
  std::vector<std::size_t> sizes;
  for (char* end = nullptr; *list != '\0'; list = *end == ',' ? end + 1 : end) {
    sizes.push_back(std::strtoul(list, &end, 10));
    if (end == list) {
      break;
    }
  }
  return sizes;
}

std::string encoded(const std::string& data, std::size_t line_length) {
  std::string text(b90_encoded_size(data.size(), line_length), '\0');
  std::size_t written = 0;
  b90_encode(data.data(), data.size(), line_length, text.data(), text.size(), &written);
  text.resize(written);
  return text;
}

struct row {
  std::string job;
  std::size_t size;
  std::function<std::size_t(const b90::kernel&)> run;
  std::vector<std::vector<double>> ns;  // by kernel, a time a round
};

// The outputs, apart from the inputs and big enough for any.
unsigned char out[16 << 10];
unsigned char in_place[16 << 10];

}  // namespace

int main(int argc, char** argv) {
  int rounds = 21;
  bool tsv = false;
  std::string only;
  std::vector<std::size_t> sizes(std::begin(SIZES), std::end(SIZES));
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tsv") == 0) {
      tsv = true;
    } else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
      sizes = sizes_of(argv[i] + 8);
    } else if (std::strncmp(argv[i], "--only=", 7) == 0) {
      only = argv[i] + 7;
    } else {
      rounds = std::max(1, std::atoi(argv[i]));
    }
  }
  std::vector<const b90::kernel*> kernels;
  for (const b90::kernel* k : b90::all_kernels()) {
    if (k->is_supported()) {
      kernels.push_back(k);
    }
  }

  std::vector<row> rows;
  std::vector<std::string*> inputs;  // kept for the rows' lifetime
  for (const std::size_t size : sizes) {
    const std::string* data = inputs.emplace_back(new std::string(random_bytes(size, 90)));
    for (const std::size_t line : {std::size_t{0}, std::size_t{B90_LINE_LENGTH}}) {
      const std::string layout = line == 0 ? "unbroken" : "LF 76";
      const std::string* text = inputs.emplace_back(new std::string(encoded(*data, line)));
      rows.push_back({"decode " + layout,
                      size,
                      [text, size](const b90::kernel& k) {
                        std::size_t written = 0;
                        b90::api::decode_with(k, text->data(), text->size(), out, size, &written);
                        return written;
                      },
                      {}});
      rows.push_back({"check " + layout,
                      size,
                      [text](const b90::kernel& k) {
                        b90_checker checker;
                        b90_checker_init(&checker);
                        b90::api::checker_update_with(
                            k, checker, reinterpret_cast<const unsigned char*>(text->data()),
                            text->size());
                        b90_check_result result;
                        b90_checker_finish(&checker, &result);
                        return static_cast<std::size_t>(result.fault);
                      },
                      {}});
      rows.push_back({"strict " + layout,
                      size,
                      [text](const b90::kernel& k) {
                        std::memcpy(in_place + B90_IN_PLACE_HEADROOM, text->data(), text->size());
                        b90_decoder decoder;
                        b90_checker checker;
                        b90_decoder_init(&decoder);
                        b90_checker_init(&checker);
                        std::size_t written = b90::api::update_in_place_checked_with(
                            k, decoder, checker, in_place, text->size());
                        std::size_t last = 0;
                        b90_decoder_finish(&decoder, in_place + written, 4, &last);
                        b90_check_result result;
                        b90_checker_finish(&checker, &result);
                        return written + last + static_cast<std::size_t>(result.fault);
                      },
                      {}});
      rows.push_back({"encode " + layout,
                      size,
                      [data, line](const b90::kernel& k) {
                        std::size_t written = 0;
                        b90::api::encode_with(k, data->data(), data->size(), line, out, sizeof out,
                                              &written);
                        return written;
                      },
                      {}});
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const row& a, const row& b) { return a.job < b.job; });

  // Each round times every row on every kernel, for about 0.2 ms each.
  for (row& r : rows) {
    r.ns.resize(kernels.size());
  }
  std::vector<std::size_t> reps(rows.size() * kernels.size(), 1);
  volatile std::size_t sink = 0;
  for (int round = -2; round < rounds; ++round) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (std::size_t k = 0; k < kernels.size(); ++k) {
        if (!only.empty() &&
            (rows[i].job + " " + std::to_string(rows[i].size) + " " + kernels[k]->name)
                    .find(only) == std::string::npos) {
          rows[i].ns[k].push_back(0);
          continue;
        }
        std::size_t& n = reps[i * kernels.size() + k];
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t j = 0; j < n; ++j) {
          sink = sink + rows[i].run(*kernels[k]);
        }
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        if (round < 0) {
          n = std::max<std::size_t>(1, static_cast<std::size_t>(2e5 * n / std::max(ns, 1.0)));
        } else {
          rows[i].ns[k].push_back(ns / static_cast<double>(n));
        }
      }
    }
  }

  if (tsv) {
    for (const row& r : rows) {
      for (std::size_t k = 0; k < kernels.size(); ++k) {
        if (r.ns[k][0] == 0) {
          continue;
        }
        std::printf("%s\t%zu\t%s\t%.1f\n", r.job.c_str(), r.size, kernels[k]->name,
                    median(r.ns[k]));
      }
    }
    return 0;
  }
  std::printf("ns a call, medians of %d rounds\n%-16s %6s", rounds, "job", "bytes");
  for (const b90::kernel* k : kernels) {
    std::printf(" %9s", k->name);
  }
  std::printf("\n");
  for (const row& r : rows) {
    if (std::all_of(r.ns.begin(), r.ns.end(), [](const auto& t) { return t[0] == 0; })) {
      continue;  // not asked for
    }
    std::printf("%-16s %6zu", r.job.c_str(), r.size);
    for (std::size_t k = 0; k < kernels.size(); ++k) {
      std::printf(" %9.1f", median(r.ns[k]));
    }
    std::printf("\n");
  }
  for (std::string* input : inputs) {
    delete input;
  }
  return 0;
}
