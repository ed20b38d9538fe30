// The C API against the fastest path beneath it, 1 MiB in memory: decoding text in lines of 76,
// against decoding it in place in one call, and encoding random bytes, against the encoder's
// chunk loop. x_baseline is the call's rate over that path's in the same run; 1 means the call
// costs nothing over it.
#include <b90.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "chunk_texts.hpp"
#include "encode/encode.hpp"

namespace {

constexpr std::size_t SIZE = 1 << 20;
constexpr std::size_t PIECE = 4096;
constexpr std::size_t LINE_LENGTH = B90_LINE_LENGTH;

const std::string& data() {
  static const std::string bytes = b90::bench::digits(SIZE);  // any bytes will do
  return bytes;
}

const std::string& text() {
  static const std::string wrapped = [] {
    std::string lines(b90_encoded_size(SIZE, LINE_LENGTH), '\0');
    std::size_t written = 0;
    b90_encode(data().data(), SIZE, LINE_LENGTH, lines.data(), lines.size(), &written);
    return lines;
  }();
  return wrapped;
}

// The text in place, copied in before each timed call: the decoder's own fastest path.
std::vector<unsigned char> in_place_buffer;

void copy_text_in() {
  in_place_buffer.resize(B90_IN_PLACE_HEADROOM + text().size());
  std::memcpy(in_place_buffer.data() + B90_IN_PLACE_HEADROOM, text().data(), text().size());
}

std::size_t decode_in_place(unsigned char* out) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::size_t written = 0;
  std::size_t last = 0;
  b90_decoder_update_in_place(&decoder, in_place_buffer.data(), text().size(), &written);
  b90_decoder_finish(&decoder, out, B90_DECODER_FINISH_MAX, &last);
  return written + last;
}

std::size_t encode_chunk_loop(unsigned char* out) {
  b90::line_layout lines{LINE_LENGTH, 0};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data().data());
  return b90::encode_chunk(b90::best_kernel(), bytes, SIZE / b90::GROUP_BYTES, lines, out);
}

std::size_t decode_one_shot(unsigned char* out) {
  std::size_t written = 0;
  b90_decode(text().data(), text().size(), out, b90_decoded_size_max(text().size()), &written);
  return written;
}

std::size_t encode_one_shot(unsigned char* out) {
  std::size_t written = 0;
  b90_encode(data().data(), SIZE, LINE_LENGTH, out, text().size(), &written);
  return written;
}

std::size_t decode_in_pieces(unsigned char* out) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::size_t total = 0;
  std::size_t written = 0;
  for (std::size_t position = 0; position < text().size(); position += PIECE) {
    const std::size_t piece = std::min(PIECE, text().size() - position);
    b90_decoder_update(&decoder, text().data() + position, piece, out + total,
                       B90_DECODER_UPDATE_MAX(piece), &written);
    total += written;
  }
  b90_decoder_finish(&decoder, out + total, B90_DECODER_FINISH_MAX, &written);
  return total + written;
}

std::size_t encode_in_pieces(unsigned char* out) {
  b90_encoder encoder;
  b90_encoder_init(&encoder, LINE_LENGTH);
  std::size_t total = 0;
  std::size_t written = 0;
  for (std::size_t position = 0; position < SIZE; position += PIECE) {
    b90_encoder_update(&encoder, data().data() + position, PIECE, out + total,
                       B90_ENCODER_UPDATE_MAX(PIECE, LINE_LENGTH), &written);
    total += written;
  }
  b90_encoder_finish(&encoder, out + total, B90_ENCODER_FINISH_MAX, &written);
  return total + written;
}

// Nanoseconds per MiB of each direction's baseline; it runs first for each direction.
std::map<std::string, double> baseline_ns;

// Each call timed on its own, after `prepare` (if any) has set up its input.
void run(benchmark::State& state, std::string direction, std::size_t (*call)(unsigned char*),
         void (*prepare)(), bool is_baseline) {
  std::vector<unsigned char> out(b90_encoded_size(SIZE, LINE_LENGTH));
  const std::size_t input = direction == "decode" ? text().size() : SIZE;
  std::chrono::duration<double, std::nano> elapsed{0};
  for (auto _ : state) {
    if (prepare != nullptr) {
      state.PauseTiming();
      prepare();
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(call(out.data()));
    benchmark::ClobberMemory();
    elapsed += std::chrono::steady_clock::now() - start;
  }
  const double ns = elapsed.count() / static_cast<double>(state.iterations());
  if (is_baseline) {
    baseline_ns[direction] = ns;
  }
  state.counters["x_baseline"] = baseline_ns[direction] / ns;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input));
}

const bool registered = [] {
  const struct {
    const char* name;
    const char* direction;
    std::size_t (*call)(unsigned char*);
    void (*prepare)();
    bool is_baseline;
  } calls[] = {
      {"decode/in_place", "decode", decode_in_place, copy_text_in, true},
      {"decode/b90_decode", "decode", decode_one_shot, nullptr, false},
      {"decode/b90_decoder_4KiB", "decode", decode_in_pieces, nullptr, false},
      {"encode/chunk_loop", "encode", encode_chunk_loop, nullptr, true},
      {"encode/b90_encode", "encode", encode_one_shot, nullptr, false},
      {"encode/b90_encoder_4KiB", "encode", encode_in_pieces, nullptr, false},
  };
  for (const auto& c : calls) {
    benchmark::RegisterBenchmark(c.name, run, std::string(c.direction), c.call, c.prepare,
                                 c.is_baseline);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
