#include "stream_filters.hpp"

#include "fd_io.hpp"

namespace b90 {

stream_status decode_stream(int input, int output) {
  // Decoded in place: the bytes come out at the front of the buffer that the text was read into.
  static unsigned char buffer[B90_IN_PLACE_HEADROOM + INPUT_CHUNK_SIZE];
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  std::size_t size = 0;
  for (;;) {
    const long read_count = read_some(input, buffer + B90_IN_PLACE_HEADROOM, INPUT_CHUNK_SIZE);
    if (read_count < 0) {
      return stream_status::read_failed;
    }
    if (read_count == 0) {
      break;
    }
    b90_decoder_update_in_place(&decoder, buffer, static_cast<std::size_t>(read_count), &size);
    if (!write_all(output, buffer, size)) {
      return stream_status::write_failed;
    }
  }
  b90_decoder_finish(&decoder, buffer, sizeof buffer, &size);
  return write_all(output, buffer, size) ? stream_status::done : stream_status::write_failed;
}

stream_status encode_stream(int input, int output) {
  static unsigned char data[ENCODE_INPUT_CHUNK_SIZE];
  static unsigned char text[ENCODE_OUTPUT_CHUNK_SIZE];
  b90_encoder encoder;
  b90_encoder_init(&encoder, LINE_LENGTH);
  std::size_t size = 0;
  for (;;) {
    const long read_count = read_some(input, data, sizeof data);
    if (read_count < 0) {
      return stream_status::read_failed;
    }
    if (read_count == 0) {
      break;
    }
    // The text buffer holds the most an update of a full buffer writes: it cannot be too small.
    b90_encoder_update(&encoder, data, static_cast<std::size_t>(read_count), text, sizeof text,
                       &size);
    if (!write_all(output, text, size)) {
      return stream_status::write_failed;
    }
  }
  b90_encoder_finish(&encoder, text, sizeof text, &size);
  return write_all(output, text, size) ? stream_status::done : stream_status::write_failed;
}

}  // namespace b90
