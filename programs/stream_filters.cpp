#include "stream_filters.hpp"

#include "fd_io.hpp"

namespace b90 {

namespace {

// Text is read behind the headroom, for it is decoded in place, the bytes coming out at the
// front of the buffer.
unsigned char* text_of(stream_buffers& buffers) {
  return buffers.text + B90_IN_PLACE_HEADROOM;
}

stream_status write_out(int output, const unsigned char* bytes, std::size_t size) {
  return write_all(output, bytes, size) ? stream_status::done : stream_status::write_failed;
}

// Reads the next piece of `input` into `buffer`: its size, 0 at the end, or the failure.
struct piece {
  long size;
  stream_status failure;
};

piece read_piece(int input, void* buffer, std::size_t size, bool first) {
  const long count = read_some(input, buffer, size);
  if (count < 0) {
    return {count, first ? stream_status::unreadable : stream_status::read_failed};
  }
  return {count, stream_status::done};
}

// Decodes the `size` bytes of text just read and writes their bytes.
stream_status decode_piece(stream_buffers& buffers, b90_decoder& decoder, std::size_t size,
                           int output) {
  std::size_t count = 0;
  b90_decoder_update_in_place(&decoder, buffers.text, size, &count);
  return write_out(output, buffers.text, count);
}

}  // namespace

stream_status decode_input(stream_buffers& buffers, b90_decoder& decoder, int input, int output) {
  for (bool first = true;; first = false) {
    const piece next = read_piece(input, text_of(buffers), INPUT_CHUNK_SIZE, first);
    if (next.size <= 0) {
      return next.failure;
    }
    if (decode_piece(buffers, decoder, static_cast<std::size_t>(next.size), output) !=
        stream_status::done) {
      return stream_status::write_failed;
    }
  }
}

stream_status decode_end(stream_buffers& buffers, b90_decoder& decoder, int output) {
  std::size_t size = 0;
  b90_decoder_finish(&decoder, buffers.text, sizeof buffers.text, &size);
  return write_out(output, buffers.text, size);
}

// The most the encoder reads at a time with lines of `line_length`: a full buffer for lines of 76
// or more, less for shorter lines, whose line feeds take more room, so that one update of a full
// read always fits the text buffer.
std::size_t encode_read_size(std::size_t line_length) {
  std::size_t size = ENCODE_INPUT_CHUNK_SIZE;
  while (B90_ENCODER_UPDATE_MAX(size, line_length) > ENCODE_OUTPUT_CHUNK_SIZE) {
    size /= 2;
  }
  return size;
}

stream_status encode_input(stream_buffers& buffers, b90_encoder& encoder, std::size_t line_length,
                           int input, int output) {
  const std::size_t read_size = encode_read_size(line_length);
  for (bool first = true;; first = false) {
    const piece next = read_piece(input, buffers.encoding.data, read_size, first);
    if (next.size <= 0) {
      return next.failure;
    }
    // The text buffer holds the most an update of a full read writes: it cannot be too small.
    std::size_t size = 0;
    unsigned char* const lines = buffers.encoding.lines;
    b90_encoder_update(&encoder, buffers.encoding.data, static_cast<std::size_t>(next.size), lines,
                       sizeof buffers.encoding.lines, &size);
    if (write_out(output, lines, size) != stream_status::done) {
      return stream_status::write_failed;
    }
  }
}

stream_status encode_end(stream_buffers& buffers, b90_encoder& encoder, int output) {
  std::size_t size = 0;
  unsigned char* const lines = buffers.encoding.lines;
  b90_encoder_finish(&encoder, lines, sizeof buffers.encoding.lines, &size);
  return write_out(output, lines, size);
}

stream_status check_input(stream_buffers& buffers, b90_checker& checker, b90_decoder* decoder,
                          int input, int output, b90_check_result& fault) {
  for (bool first = true;; first = false) {
    unsigned char* const text = text_of(buffers);
    const piece next = read_piece(input, text, INPUT_CHUNK_SIZE, first);
    if (next.size <= 0) {
      return next.failure;
    }
    const auto size = static_cast<std::size_t>(next.size);
    if (decoder == nullptr) {
      b90_checker_update(&checker, text, size);
    } else {
      // Decoded up to the first fault only: the groups that end before it.
      std::size_t count = 0;
      b90_decoder_update_in_place_checked(decoder, &checker, buffers.text, size, &count);
      if (write_out(output, buffers.text, count) != stream_status::done) {
        return stream_status::write_failed;
      }
    }
    if (b90_checker_failed(&checker, &fault) != 0) {
      return stream_status::fault_found;
    }
  }
}

stream_status check_end(stream_buffers& buffers, b90_checker& checker, b90_decoder* decoder,
                        int output, b90_check_result& fault) {
  b90_checker_finish(&checker, &fault);
  if (fault.fault != B90_CANONICAL) {
    return stream_status::fault_found;
  }
  return decoder != nullptr ? decode_end(buffers, *decoder, output) : stream_status::done;
}

input_start start_of_input(const b90_checker& checker, const char* name) {
  input_start start{name, 0, 0};
  b90_checker_position(&checker, &start.offset, &start.line);
  return start;
}

placed_fault place_fault(const b90_check_result& fault, std::span<const input_start> opened) {
  std::size_t file = opened.size() - 1;
  while (file > 0 && opened[file].offset > fault.offset) {
    --file;
  }
  const input_start& start = opened[file];
  const std::uint64_t line = fault.line - start.line + 1;
  // On the file's first line the column counts from the start of the file.
  const std::uint64_t column = line == 1 ? fault.offset - start.offset + 1 : fault.column;
  return {start.name, line, column, fault.offset - start.offset};
}

stream_status decode_stream(stream_buffers& buffers, int input, int output) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  const stream_status status = decode_input(buffers, decoder, input, output);
  return status == stream_status::done ? decode_end(buffers, decoder, output) : status;
}

stream_status encode_stream(stream_buffers& buffers, int input, int output) {
  b90_encoder encoder;
  b90_encoder_init(&encoder, LINE_LENGTH);
  const stream_status status = encode_input(buffers, encoder, LINE_LENGTH, input, output);
  return status == stream_status::done ? encode_end(buffers, encoder, output) : status;
}

}  // namespace b90
