// Encoding through the C API: argument checks and sizes over the stream step in encode/.
#include <optional>

#include "api/api_with_kernel.hpp"
#include "api/arguments.hpp"
#include "api/sizes.hpp"
#include "encode/encode.hpp"

namespace b90::api {

namespace {

// What an update of `size` bytes writes: the characters of the groups it completes and the
// line feeds among them.
std::optional<std::size_t> update_size(const b90_encoder& encoder, std::size_t size) {
  // Dividing size before adding the carry keeps the sum from overflowing when size is near
  // SIZE_MAX. With 10 bytes and a carry of 3, 10 / 4 gives 2 and (2 + 3) / 4 gives 1: three
  // groups, 15 characters.
  const std::size_t groups =
      size / GROUP_BYTES + (size % GROUP_BYTES + encoder.carry_size) / GROUP_BYTES;
  std::size_t chars = 0;
  if (__builtin_mul_overflow(groups, GROUP_CHARS, &chars)) {
    return std::nullopt;
  }
  // The last line stays open, since a later update may continue it; final_size passes true to
  // count its ending.
  return with_line_feeds(chars, encoder.line_length, encoder.column, false);
}

// Encodes data[0, size) behind the encoder's carry into `text`, which has room for all of it,
// and returns the bytes written.
std::size_t encode_pieces(const kernel& k, b90_encoder& encoder, const unsigned char* data,
                          std::size_t size, unsigned char* text) {
  line_layout lines{encoder.line_length, encoder.column};
  std::size_t carry = encoder.carry_size;
  const std::size_t written = encode_from(k, data, size, encoder.carry, carry, lines, text);
  // Storing the carry and column back lets the next call resume in mid-group and mid-line.
  encoder.carry_size = static_cast<unsigned char>(carry);
  encoder.column = lines.column;
  return written;
}

// The final partial group and the line feed that ends the last line, into room for them.
std::size_t encode_final(b90_encoder& encoder, unsigned char* text) {
  line_layout lines{encoder.line_length, encoder.column};
  const std::size_t written = encode_end(encoder.carry, encoder.carry_size, lines, text);
  // The reset must come after encode_end has read the carry and before finished is set, or it
  // would wipe the mark that makes later calls return B90_FINISHED.
  encoder = b90_encoder{};
  encoder.finished = 1;
  return written;
}

// A partial group of n bytes takes n + 1 characters, so a carry of 3 needs 4. The optional is read
// unchecked because valid_state has bounded the carry: at most 4 characters and their line feeds
// cannot overflow.
std::size_t final_size(const b90_encoder& encoder) {
  const std::size_t chars = encoder.carry_size == 0 ? 0 : encoder.carry_size + 1u;
  return *with_line_feeds(chars, encoder.line_length, encoder.column, true);
}

}  // namespace

// Every check comes before the encoder changes, so after B90_OUTPUT_TOO_SMALL the same call can be
// repeated with more room. A size whose text would overflow size_t counts as an invalid argument.
b90_status encoder_update_with(const kernel& k, b90_encoder* encoder, const void* data,
                               std::size_t size, void* text, std::size_t capacity,
                               std::size_t* written) {
  if (!valid_buffers(data, size, text, capacity, written) || encoder == nullptr ||
      !valid_state(*encoder)) {
    return B90_INVALID_ARGUMENT;
  }
  if (encoder->finished) {
    return B90_FINISHED;
  }
  const std::optional<std::size_t> needed = update_size(*encoder, size);
  if (!needed) {
    return B90_INVALID_ARGUMENT;
  }
  if (capacity < *needed) {
    return B90_OUTPUT_TOO_SMALL;
  }
  *written = encode_pieces(k, *encoder, static_cast<const unsigned char*>(data), size,
                           static_cast<unsigned char*>(text));
  return B90_OK;
}

b90_status encode_with(const kernel& k, const void* data, std::size_t size, std::size_t line_length,
                       void* text, std::size_t capacity, std::size_t* written) {
  if (!valid_buffers(data, size, text, capacity, written)) {
    return B90_INVALID_ARGUMENT;
  }
  // This covers the whole text, including the final group and last line feed, so the two encoding
  // steps below need no room check between them.
  const std::size_t needed = b90_encoded_size(size, line_length);
  if (needed == SIZE_MAX) {
    return B90_INVALID_ARGUMENT;
  }
  if (capacity < needed) {
    return B90_OUTPUT_TOO_SMALL;
  }
  b90_encoder encoder;
  b90_encoder_init(&encoder, line_length);
  auto* chars = static_cast<unsigned char*>(text);
  const std::size_t count =
      encode_pieces(k, encoder, static_cast<const unsigned char*>(data), size, chars);
  *written = count + encode_final(encoder, chars + count);
  return B90_OK;
}

}  // namespace b90::api

using namespace b90;

void b90_encoder_init(b90_encoder* encoder, size_t line_length) {
  if (encoder != nullptr) {
    *encoder = b90_encoder{};
    // The zeroed column is valid for any line length; a length of 0 means no line feeds at all.
    encoder->line_length = line_length;
  }
}

b90_status b90_encoder_update(b90_encoder* encoder, const void* data, size_t size, void* text,
                              size_t capacity, size_t* written) {
  return api::encoder_update_with(best_kernel(), encoder, data, size, text, capacity, written);
}

b90_status b90_encoder_finish(b90_encoder* encoder, void* text, size_t capacity, size_t* written) {
  // The encoder stands in as an empty input, so valid_buffers tests only the output and written.
  // Its null test follows, which means *written is 0 even when the encoder is null.
  if (!api::valid_buffers(encoder, 0, text, capacity, written) || encoder == nullptr ||
      !api::valid_state(*encoder)) {
    return B90_INVALID_ARGUMENT;
  }
  if (encoder->finished) {
    return B90_FINISHED;
  }
  // Failing here keeps the carry, so finish can be called again with a larger buffer.
  if (capacity < api::final_size(*encoder)) {
    return B90_OUTPUT_TOO_SMALL;
  }
  *written = api::encode_final(*encoder, static_cast<unsigned char*>(text));
  return B90_OK;
}

b90_status b90_encode(const void* data, size_t size, size_t line_length, void* text,
                      size_t capacity, size_t* written) {
  return api::encode_with(best_kernel(), data, size, line_length, text, capacity, written);
}
