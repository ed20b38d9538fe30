// What both stream loops do when their input or their output fails.
#include <b90.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "random_text.hpp"
#include "reference_encoder.hpp"
#include "stream_filters.hpp"
#include "test_streams.hpp"

namespace b90 {
namespace {

// The text the encoder has written for `data` before its finish: lines of the complete groups.
std::string encoded_before_finish(const std::string& data) {
  b90_encoder encoder;
  b90_encoder_init(&encoder, LINE_LENGTH);
  std::string text(B90_ENCODER_UPDATE_MAX(data.size(), LINE_LENGTH), '\0');
  std::size_t written = 0;
  EXPECT_EQ(
      b90_encoder_update(&encoder, data.data(), data.size(), text.data(), text.size(), &written),
      B90_OK);
  return text.substr(0, written);
}

TEST(StreamFailures, AReadFailureKeepsOnlyTheCompleteGroupsBeforeIt) {
  const std::string data = support::random_bytes(100000, 3);
  const std::string text = support::reference_encode(data);
  // The reset comes after the bytes delivered: at a group boundary or inside a group.
  for (const std::size_t delivered : {12345u, 12347u, 12349u, 0u}) {
    SCOPED_TRACE(delivered);
    // A failure before any byte leaves the whole input unused.
    const stream_status failed =
        delivered == 0 ? stream_status::unreadable : stream_status::read_failed;
    const support::filter_run decoded =
        support::run_filter(support::with_buffers(decode_stream), text.substr(0, delivered), {},
                            support::input_end::reset);
    EXPECT_EQ(decoded.status, failed);
    EXPECT_EQ(decoded.output, data.substr(0, delivered / 5 * 4));

    const support::filter_run encoded =
        support::run_filter(support::with_buffers(encode_stream), data.substr(0, delivered), {},
                            support::input_end::reset);
    EXPECT_EQ(encoded.status, failed);
    EXPECT_EQ(encoded.output, encoded_before_finish(data.substr(0, delivered)));
  }
}

TEST(StreamFailures, AWriteFailureStopsReading) {
  const struct {
    support::stream_filter filter;
    std::string input;
    std::size_t one_read;
  } cases[] = {
      {support::with_buffers(decode_stream),
       support::reference_encode(support::random_bytes(300000, 4)), INPUT_CHUNK_SIZE},
      {support::with_buffers(encode_stream), support::random_bytes(300000, 5),
       ENCODE_INPUT_CHUNK_SIZE},
  };
  for (const auto& c : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(write(fileno(file), c.input.data(), c.input.size()),
              static_cast<ssize_t>(c.input.size()));
    lseek(fileno(file), 0, SEEK_SET);
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    EXPECT_EQ(c.filter(fileno(file), full), stream_status::write_failed);
    EXPECT_EQ(lseek(fileno(file), 0, SEEK_CUR), static_cast<off_t>(c.one_read));
    close(full);
    std::fclose(file);
  }
}

}  // namespace
}  // namespace b90
