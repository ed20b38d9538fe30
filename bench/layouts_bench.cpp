// The layouts of real files in memory, on every kernel this CPU runs: the same data as text
// unbroken, in the encoder's lines, in CRLF lines, in lines of 64 and 80, indented, and in ragged
// lines of 50 to 90 (which no line plan fits), each decoded with b90_decode, checked with
// b90_check and decoded strictly in place; every time as a ratio to b90_decode of the unbroken
// text on the same kernel. Then b90_decode into exactly b90_decoded_size room against
// b90_decoded_size_max room, at 64 KiB, 1 MiB and 64 MiB. Medians of interleaved rounds; no
// Google Benchmark, so that it runs in every build.
// usage: layouts_bench [MIB] [ROUNDS]      (MIB of data for the table, default 1; ROUNDS 11)
//        layouts_bench --write FOLDER MIB    writes the texts as files, NAME.b90, for the programs
#include <b90.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

struct layout {
  const char* name;
  std::size_t line_length;  // 0: unbroken, or ragged
  const char* line_end;
  const char* indentation;
  bool ragged;
};

const layout LAYOUTS[] = {
    {"unbroken", 0, "", "", false},
    {"LF 76", 76, "\n", "", false},
    {"CRLF 76", 76, "\r\n", "", false},
    {"LF 64", 64, "\n", "", false},
    {"CRLF 64", 64, "\r\n", "", false},
    {"LF 80", 80, "\n", "", false},
    {"2 spaces + LF 76", 76, "\n", "  ", false},
    {"tab + LF 64", 64, "\n", "\t", false},
    {"ragged 50-90, LF", 0, "\n", "", true},
};

std::string laid_out(const std::string& digits, const layout& l) {
  if (l.line_length == 0 && !l.ragged) {
    return digits;
  }
  std::mt19937 random(5);
  std::string text;
  for (std::size_t i = 0; i < digits.size();) {
    const std::size_t length = l.ragged ? 50 + random() % 41 : l.line_length;
    text += l.indentation;
    text += digits.substr(i, length);
    text += l.line_end;
    i += length;
  }
  return text;
}

using clock_type = std::chrono::steady_clock;

// The nanoseconds of one call of `f`, after `prepare`.
double time_once(const std::function<void()>& prepare, const std::function<void()>& f) {
  prepare();
  const auto start = clock_type::now();
  f();
  return std::chrono::duration<double, std::nano>(clock_type::now() - start).count();
}

// A case: what is timed, and its median over the rounds, each round the best of a few calls.
struct timed_case {
  std::function<void()> prepare;
  std::function<void()> call;
  std::vector<double> rounds;
};

void run_interleaved(std::vector<timed_case*>& cases, int rounds, int calls) {
  for (int r = 0; r < rounds; ++r) {
    for (timed_case* c : cases) {
      double best = 1e300;
      for (int i = 0; i < calls; ++i) {
        best = std::min(best, time_once(c->prepare, c->call));
      }
      c->rounds.push_back(best);
    }
  }
}

const auto NOTHING = [] {};

}  // namespace

// A layout's name as a file name.
std::string file_name(const char* name) {
  std::string file;
  for (const char* c = name; *c != '\0'; ++c) {
    const bool word =
        (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (word) {
      file.push_back(*c);
    } else if (!file.empty() && file.back() != '_') {
      file.push_back('_');
    }
  }
  while (!file.empty() && file.back() == '_') {
    file.pop_back();
  }
  return file;
}

int write_texts(const char* folder, std::size_t mib) {
  const std::string data = random_bytes(mib << 20);
  std::string digits(b90_encoded_size(data.size(), 0), '\0');
  std::size_t written = 0;
  b90_encode(data.data(), data.size(), 0, digits.data(), digits.size(), &written);
  for (const layout& l : LAYOUTS) {
    std::ofstream file(std::string(folder) + "/" + file_name(l.name) + ".b90", std::ios::binary);
    const std::string text = laid_out(digits, l);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::printf("%s\n", file_name(l.name).c_str());
  }
  std::ofstream file(std::string(folder) + "/data.bin", std::ios::binary);
  file.write(data.data(), static_cast<std::streamsize>(data.size()));
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
    return write_texts(argv[2], std::strtoul(argv[3], nullptr, 10));
  }
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 11;
  const std::string data = random_bytes(mib << 20);
  std::string digits(b90_encoded_size(data.size(), 0), '\0');
  std::size_t written = 0;
  b90_encode(data.data(), data.size(), 0, digits.data(), digits.size(), &written);

  std::vector<std::string> texts;
  for (const layout& l : LAYOUTS) {
    texts.push_back(laid_out(digits, l));
  }
  std::size_t largest = 0;
  for (const std::string& t : texts) {
    largest = std::max(largest, t.size());
  }
  std::vector<unsigned char> out(b90_decoded_size_max(largest));
  std::vector<unsigned char> buffer(B90_IN_PLACE_HEADROOM + largest);

  std::printf(
      "%zu MiB of data; medians of %d interleaved rounds; each time as a ratio to\n"
      "b90_decode of the unbroken text on the same kernel\n\n",
      mib, rounds);
  for (const b90::kernel* k : b90::all_kernels()) {
    if (!k->is_supported()) {
      continue;
    }
    std::vector<timed_case> decode(texts.size());
    std::vector<timed_case> check(texts.size());
    std::vector<timed_case> strict(texts.size());
    std::vector<timed_case*> all;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      decode[i] = {NOTHING,
                   [&, k] {
                     std::size_t w = 0;
                     b90::api::decode_with(*k, text.data(), text.size(), out.data(), out.size(),
                                           &w);
                   },
                   {}};
      check[i] = {NOTHING,
                  [&, k] {
                    b90_checker checker;
                    b90_checker_init(&checker);
                    b90::api::checker_update_with(
                        *k, checker, reinterpret_cast<const unsigned char*>(text.data()),
                        text.size());
                  },
                  {}};
      strict[i] = {
          [&] { std::memcpy(buffer.data() + B90_IN_PLACE_HEADROOM, text.data(), text.size()); },
          [&, k] {
            b90_checker checker;
            b90_decoder decoder;
            b90_checker_init(&checker);
            b90_decoder_init(&decoder);
            b90::api::update_in_place_checked_with(*k, decoder, checker, buffer.data(),
                                                   text.size());
          },
          {}};
      all.push_back(&decode[i]);
      all.push_back(&check[i]);
      all.push_back(&strict[i]);
    }
    run_interleaved(all, rounds, 3);
    const double base = median(decode[0].rounds);
    std::printf("%s kernel: b90_decode of the unbroken text %.1f us, %.2f GB/s of text\n", k->name,
                base / 1e3, static_cast<double>(texts[0].size()) / base);
    std::printf("| %-18s | %8s | %8s | %8s |\n", "layout", "decode", "check", "strict");
    std::printf("|%s|%s|%s|%s|\n", "--------------------", "----------", "----------",
                "----------");
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::printf("| %-18s | %7.2fx | %7.2fx | %7.2fx |\n", LAYOUTS[i].name,
                  median(decode[i].rounds) / base, median(check[i].rounds) / base,
                  median(strict[i].rounds) / base);
    }
    std::printf("\n");
  }

  // Exact room against the most room, text in the encoder's lines.
  std::printf(
      "b90_decode, lines of 76: room of exactly b90_decoded_size against "
      "b90_decoded_size_max\n");
  std::printf("| %-8s | %-8s | %10s | %10s | %6s |\n", "size", "kernel", "most (us)", "exact (us)",
              "ratio");
  std::printf("|----------|----------|------------|------------|--------|\n");
  for (const std::size_t size :
       {std::size_t{64} << 10, std::size_t{1} << 20, std::size_t{64} << 20}) {
    const std::string bytes = random_bytes(size);
    std::string text(b90_encoded_size(size, B90_LINE_LENGTH), '\0');
    b90_encode(bytes.data(), size, B90_LINE_LENGTH, text.data(), text.size(), &written);
    std::vector<unsigned char> room(b90_decoded_size_max(text.size()));
    const std::size_t exact = b90_decoded_size(text.data(), text.size());
    for (const b90::kernel* k : b90::all_kernels()) {
      if (!k->is_supported() || k == &b90::scalar_kernel()) {
        continue;
      }
      timed_case most{NOTHING,
                      [&, k] {
                        std::size_t w = 0;
                        b90::api::decode_with(*k, text.data(), text.size(), room.data(),
                                              room.size(), &w);
                      },
                      {}};
      timed_case exactly{NOTHING,
                         [&, k] {
                           std::size_t w = 0;
                           b90::api::decode_with(*k, text.data(), text.size(), room.data(), exact,
                                                 &w);
                         },
                         {}};
      std::vector<timed_case*> pair = {&most, &exactly};
      run_interleaved(pair, rounds, size > (1 << 20) ? 1 : 5);
      std::printf("| %5zu KiB | %-8s | %10.1f | %10.1f | %5.2fx |\n", size >> 10, k->name,
                  median(most.rounds) / 1e3, median(exactly.rounds) / 1e3,
                  median(exactly.rounds) / median(most.rounds));
    }
  }
  return 0;
}
