#include "stream_filters.hpp"

namespace b90 {

namespace {

// One block write; false if it did not take every byte. Nothing to write is no write at all.
bool write_block(const unsigned char* bytes, std::size_t size, std::FILE* output) {
  return size == 0 || std::fwrite(bytes, 1, size, output) == size;
}

// The loop both directions share: read a chunk, update the streaming state into the output
// buffer, write it; at the end of the input, finish.
template <std::size_t InputSize, std::size_t OutputSize, class State>
bool run_stream(State& state,
                b90_status (*update)(State*, const void*, size_t, void*, size_t, size_t*),
                b90_status (*finish)(State*, void*, size_t, size_t*), std::FILE* input,
                std::FILE* output) {
  unsigned char in[InputSize];
  unsigned char out[OutputSize];
  std::size_t size = 0;
  for (;;) {
    const std::size_t read_count = std::fread(in, 1, sizeof in, input);
    if (read_count == 0) {
      break;
    }
    // The output buffer holds the most an update of a full chunk writes, so it cannot fail.
    update(&state, in, read_count, out, sizeof out, &size);
    if (!write_block(out, size, output)) {
      return false;
    }
    // Bytes after a failed read may belong anywhere; what came before it is all we trust.
    if (std::ferror(input)) {
      break;
    }
  }
  finish(&state, out, sizeof out, &size);
  return write_block(out, size, output);
}

}  // namespace

bool decode_stream(std::FILE* input, std::FILE* output) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  return run_stream<INPUT_CHUNK_SIZE, OUTPUT_CHUNK_SIZE>(decoder, b90_decoder_update,
                                                         b90_decoder_finish, input, output);
}

bool encode_stream(std::FILE* input, std::FILE* output) {
  b90_encoder encoder;
  b90_encoder_init(&encoder, LINE_LENGTH);
  return run_stream<ENCODE_INPUT_CHUNK_SIZE, ENCODE_OUTPUT_CHUNK_SIZE>(
      encoder, b90_encoder_update, b90_encoder_finish, input, output);
}

}  // namespace b90
