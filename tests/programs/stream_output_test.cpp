// b90's overlapped output: a writer thread that writes one buffer while the stream fills the
// other, into a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "random_text.hpp"
#include "reference_encoder.hpp"
#include "stream_filters.hpp"
#include "stream_output.hpp"
#include "test_streams.hpp"

namespace b90 {
namespace {

std::string contents(int fd) {
  std::string bytes(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
  EXPECT_EQ(pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  return bytes;
}

TEST(StreamOutput, WritesEveryBufferOnceAndInOrder) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::string expected;
  {
    stream_output output(fileno(file));
    ASSERT_TRUE(output.overlap());
    // Two buffers in turn, each refilled as soon as the call after its own returns: a writer
    // that let go of a buffer before writing it would write the next fill instead.
    unsigned char buffers[2][4096];
    for (std::size_t i = 0; i < 2000; ++i) {
      unsigned char* const buffer = buffers[i % 2];
      const std::size_t size = (i * 37) % sizeof buffers[0];
      for (std::size_t k = 0; k < size; ++k) {
        buffer[k] = static_cast<unsigned char>(i + k);
      }
      expected.append(reinterpret_cast<const char*>(buffer), size);
      ASSERT_TRUE(output.write(buffer, size));
    }
    ASSERT_TRUE(output.finish());
  }
  EXPECT_EQ(contents(fileno(file)), expected);
  std::fclose(file);
}

TEST(StreamOutput, AFailedWriteIsToldToTheNextCallWithItsError) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // A regular file opened for reading only: every write fails.
  const int read_only = open(("/proc/self/fd/" + std::to_string(fileno(file))).c_str(), O_RDONLY);
  ASSERT_GE(read_only, 0);
  stream_output output(read_only);
  ASSERT_TRUE(output.overlap());
  const unsigned char first[] = "handed over";
  const unsigned char second[] = "never written";
  EXPECT_TRUE(output.write(first, sizeof first));
  errno = 0;
  EXPECT_FALSE(output.write(second, sizeof second));
  EXPECT_EQ(errno, EBADF);
  EXPECT_TRUE(output.failed());
  errno = 0;
  EXPECT_FALSE(output.finish());
  EXPECT_EQ(errno, EBADF);
  close(read_only);
  std::fclose(file);
}

// The loops of b90 over a writer thread, as b90 runs them into a regular file.
stream_status overlapped_decode(stream_buffers& buffers, int input, int output) {
  stream_output written(output);
  EXPECT_TRUE(written.overlap());
  b90_decoder decoder;
  b90_decoder_init(&decoder);
  stream_status status = decode_input(buffers, decoder, input, written);
  if (status == stream_status::done) {
    status = decode_end(buffers, decoder, written);
  }
  return written.finish() ? status : stream_status::write_failed;
}

stream_status overlapped_encode(stream_buffers& buffers, int input, int output) {
  stream_output written(output);
  EXPECT_TRUE(written.overlap());
  b90_encoder encoder;
  b90_encoder_init(&encoder, LINE_LENGTH);
  stream_status status = encode_input(buffers, encoder, LINE_LENGTH, input, written);
  if (status == stream_status::done) {
    status = encode_end(buffers, encoder, written);
  }
  return written.finish() ? status : stream_status::write_failed;
}

TEST(StreamOutput, OverlappedLoopsWriteWhatTheyWriteAloneAndKeepTheGroupsBeforeAReadFailure) {
  const std::string data = support::random_bytes(1000003, 6);
  const std::string text = support::reference_encode(data);
  const std::size_t pieces[] = {1000, 65536, 7};
  const auto decoded = support::run_filter(support::with_buffers(overlapped_decode), text, pieces);
  EXPECT_EQ(decoded.status, stream_status::done);
  EXPECT_TRUE(decoded.output == data);
  const auto encoded = support::run_filter(support::with_buffers(overlapped_encode), data, pieces);
  const auto alone = support::run_filter(support::with_buffers(encode_stream), data, pieces);
  EXPECT_EQ(encoded.status, stream_status::done);
  EXPECT_TRUE(encoded.output == alone.output)
      << encoded.output.size() << " bytes overlapped, " << alone.output.size() << " alone";

  // Reset after a part that ends inside a group: only the complete groups before it.
  const std::size_t delivered = 600002;
  const auto cut = support::run_filter(support::with_buffers(overlapped_decode),
                                       text.substr(0, delivered), {}, support::input_end::reset);
  EXPECT_EQ(cut.status, stream_status::read_failed);
  EXPECT_TRUE(cut.output == data.substr(0, delivered / 5 * 4)) << cut.output.size() << " bytes";
}

}  // namespace
}  // namespace b90
