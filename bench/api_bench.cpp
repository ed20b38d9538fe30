// The C API against the chunk loop beneath it, 1 MiB in memory: decoding text in lines of 76
// and encoding random bytes. x_chunk_loop is the call's rate over the chunk loop's in the same
// run; 1 means the API costs nothing over the kernels.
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

// The decoder's chunks, each copied in behind the carry and decoded in place.
std::size_t decode_chunk_loop(unsigned char* out) {
  unsigned char chunk[b90::CHUNK_TEXT_SIZE];
  std::size_t carry = 0;
  std::size_t written = 0;
  for (std::size_t position = 0; position < text().size();) {
    const std::size_t count = std::min(b90::CHUNK_TEXT_SIZE - carry, text().size() - position);
    std::memcpy(chunk + carry, text().data() + position, count);
    position += count;
    written += b90::decode_chunk(b90::best_decode_kernel(), chunk, carry, count, out + written);
  }
  return written + b90::decode_final_group(chunk, carry, out + written);
}

std::size_t encode_chunk_loop(unsigned char* out) {
  b90::line_layout lines{LINE_LENGTH, 0};
  const auto* bytes = reinterpret_cast<const unsigned char*>(data().data());
  return b90::encode_chunk(b90::best_encode_kernel(), bytes, SIZE / b90::GROUP_BYTES, lines, out);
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

// Nanoseconds per MiB of each direction's chunk loop; it runs first for each direction.
std::map<std::string, double> chunk_loop_ns;

void run(benchmark::State& state, std::string direction, std::size_t (*call)(unsigned char*),
         bool is_chunk_loop) {
  std::vector<unsigned char> out(b90_encoded_size(SIZE, LINE_LENGTH));
  const std::size_t input = direction == "decode" ? text().size() : SIZE;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(out.data()));
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  const double ns = elapsed.count() / static_cast<double>(state.iterations());
  if (is_chunk_loop) {
    chunk_loop_ns[direction] = ns;
  }
  state.counters["x_chunk_loop"] = chunk_loop_ns[direction] / ns;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input));
}

const bool registered = [] {
  const struct {
    const char* name;
    const char* direction;
    std::size_t (*call)(unsigned char*);
  } calls[] = {
      {"decode/chunk_loop", "decode", decode_chunk_loop},
      {"decode/b90_decode", "decode", decode_one_shot},
      {"decode/b90_decoder_4KiB", "decode", decode_in_pieces},
      {"encode/chunk_loop", "encode", encode_chunk_loop},
      {"encode/b90_encode", "encode", encode_one_shot},
      {"encode/b90_encoder_4KiB", "encode", encode_in_pieces},
  };
  for (const auto& c : calls) {
    benchmark::RegisterBenchmark(c.name, run, std::string(c.direction), c.call,
                                 std::strstr(c.name, "chunk_loop") != nullptr);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
