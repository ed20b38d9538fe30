#include "stream_filters.hpp"

#include "fd_io.hpp"

namespace b90 {

namespace {

// Text is decoded in place: the bytes come out at the front of the buffer it was read into.
unsigned char text_buffer[B90_IN_PLACE_HEADROOM + INPUT_CHUNK_SIZE];
unsigned char* const text = text_buffer + B90_IN_PLACE_HEADROOM;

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

stream_status written(bool ok) {
  return ok ? stream_status::done : stream_status::write_failed;
}

// Decodes text[0, size) and writes its bytes.
stream_status decode_piece(b90_decoder& decoder, std::size_t size, int output) {
  std::size_t count = 0;
  b90_decoder_update_in_place(&decoder, text_buffer, size, &count);
  return written(write_all(output, text_buffer, count));
}

}  // namespace

stream_status decode_input(b90_decoder& decoder, int input, int output) {
  for (bool first = true;; first = false) {
    const piece next = read_piece(input, text, INPUT_CHUNK_SIZE, first);
    if (next.size <= 0) {
      return next.failure;
    }
    if (decode_piece(decoder, static_cast<std::size_t>(next.size), output) != stream_status::done) {
      return stream_status::write_failed;
    }
  }
}

stream_status decode_end(b90_decoder& decoder, int output) {
  std::size_t size = 0;
  b90_decoder_finish(&decoder, text_buffer, sizeof text_buffer, &size);
  return written(write_all(output, text_buffer, size));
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

stream_status encode_input(b90_encoder& encoder, std::size_t line_length, int input, int output) {
  static unsigned char data[ENCODE_INPUT_CHUNK_SIZE];
  static unsigned char lines[ENCODE_OUTPUT_CHUNK_SIZE];
  const std::size_t read_size = encode_read_size(line_length);
  for (bool first = true;; first = false) {
    const piece next = read_piece(input, data, read_size, first);
    if (next.size <= 0) {
      return next.failure;
    }
    // The text buffer holds the most an update of a full read writes: it cannot be too small.
    std::size_t size = 0;
    b90_encoder_update(&encoder, data, static_cast<std::size_t>(next.size), lines, sizeof lines,
                       &size);
    if (!write_all(output, lines, size)) {
      return stream_status::write_failed;
    }
  }
}

stream_status encode_end(b90_encoder& encoder, int output) {
  unsigned char end[B90_ENCODER_FINISH_MAX];
  std::size_t size = 0;
  b90_encoder_finish(&encoder, end, sizeof end, &size);
  return written(write_all(output, end, size));
}

stream_status check_input(b90_checker& checker, b90_decoder* decoder, int input, int output,
                          b90_check_result& fault) {
  for (bool first = true;; first = false) {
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
      b90_decoder_update_in_place_checked(decoder, &checker, text_buffer, size, &count);
      if (!write_all(output, text_buffer, count)) {
        return stream_status::write_failed;
      }
    }
    if (b90_checker_failed(&checker, &fault) != 0) {
      return stream_status::fault_found;
    }
  }
}

stream_status check_end(b90_checker& checker, b90_decoder* decoder, int output,
                        b90_check_result& fault) {
  b90_checker_finish(&checker, &fault);
  if (fault.fault != B90_CANONICAL) {
    return stream_status::fault_found;
  }
  return decoder != nullptr ? decode_end(*decoder, output) : stream_status::done;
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

stream_status decode_stream(int input, int output) {
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  const stream_status status = decode_input(decoder, input, output);
  return status == stream_status::done ? decode_end(decoder, output) : status;
}

stream_status encode_stream(int input, int output) {
  b90_encoder encoder;
  b90_encoder_init(&encoder, LINE_LENGTH);
  const stream_status status = encode_input(encoder, LINE_LENGTH, input, output);
  return status == stream_status::done ? encode_end(encoder, output) : status;
}

}  // namespace b90
