// The programs' stream loops give what the library gives in one shot, however the input
// arrives and whatever the descriptors do.
#include <gtest/gtest.h>

#include <string>

#include "random_text.hpp"
#include "reference_encoder.hpp"
#include "stream_filters.hpp"
#include "test_streams.hpp"

namespace b90 {
namespace {

// Breaks lines at LINE_LENGTH, the length the expected output of encode_stream must have.
std::string in_lines(const std::string& text) {
  return support::in_lines(text, LINE_LENGTH);
}

TEST(StreamFilters, OutputDoesNotDependOnHowReadsSplitTheInput) {
  // 30011 is 4 * 7502 + 3, so the data ends in a short group and the finishing step has something
  // to write.
  const std::string data = support::random_bytes(30011, 1);
  const std::string text = support::interleave(support::reference_encode(data), 3, "\r\n");
  const std::string lines = in_lines(support::reference_encode(data));
  // Neither 7 nor 4999 is a multiple of the 5 digits or the 4 bytes of a group, so reads end at
  // changing places inside groups.
  for (const std::size_t read_size : {0u, 1u, 7u, 4999u}) {
    SCOPED_TRACE(read_size);
    const support::filter_run decoded =
        support::run_filter(support::with_buffers(decode_stream), text, std::span(&read_size, 1));
    EXPECT_EQ(decoded.status, stream_status::done);
    EXPECT_EQ(decoded.output, data);
    const support::filter_run encoded =
        support::run_filter(support::with_buffers(encode_stream), data, std::span(&read_size, 1));
    EXPECT_EQ(encoded.status, stream_status::done);
    EXPECT_EQ(encoded.output, lines);
  }
}

// A non-blocking read from an empty pipe or write to a full one fails with EAGAIN, which the loops
// must take as a reason to wait. The status alone would not show bytes lost in a partial write, so
// the output is compared too.
TEST(StreamFilters, NonBlockingDescriptorsWaitInsteadOfFailing) {
  // More than a pipe holds, in both directions.
  const std::string data = support::random_bytes(300000, 2);
  const std::string text = in_lines(support::reference_encode(data));
  const support::filter_run decoded =
      support::run_filter_non_blocking(support::with_buffers(decode_stream), text);
  EXPECT_EQ(decoded.status, stream_status::done);
  EXPECT_EQ(decoded.output, data);
  const support::filter_run encoded =
      support::run_filter_non_blocking(support::with_buffers(encode_stream), data);
  EXPECT_EQ(encoded.status, stream_status::done);
  EXPECT_EQ(encoded.output, text);
}

}  // namespace
}  // namespace b90
