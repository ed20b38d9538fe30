// What both streaming filters do when their input or their output fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "random_text.hpp"
#include "reference_encoder.hpp"
#include "stream_filters.hpp"
#include "test_streams.hpp"

namespace b90 {
namespace {

struct filter_case {
  const char* name;
  bool (*filter)(std::FILE* input, std::FILE* output);
  std::size_t chunk_size;  // what the first read asks for
  std::string input;       // 100000 bytes or more of what the filter reads
};

filter_case decoder() {
  return {"decoder", [](std::FILE* in, std::FILE* out) { return decode_stream(in, out); },
          INPUT_CHUNK_SIZE, testing::reference_encode(testing::random_bytes(100000, 3))};
}

filter_case encoder() {
  return {"encoder", [](std::FILE* in, std::FILE* out) { return encode_stream(in, out); },
          ENCODE_INPUT_CHUNK_SIZE, testing::random_bytes(100000, 4)};
}

class StreamFailures : public ::testing::TestWithParam<filter_case (*)()> {};

INSTANTIATE_TEST_SUITE_P(, StreamFailures, ::testing::Values(decoder, encoder),
                         [](const auto& info) { return std::string(info.param().name); });

std::string run(const filter_case& c, testing::scripted_input& source, bool* written) {
  std::FILE* input = testing::open_scripted_input(source);
  const std::string output = testing::capture_output(c.filter, input, written);
  EXPECT_TRUE(std::ferror(input)) << "the failed read is left for the caller to report";
  std::fclose(input);
  return output;
}

TEST_P(StreamFailures, ReadFailureEndsTheInputLikeEndOfInput) {
  const filter_case c = GetParam()();
  const std::size_t fail_after = 12347;  // inside a group of the second chunk
  testing::scripted_input failing{c.input, 0, fail_after};
  bool written = false;
  const std::string output = run(c, failing, &written);

  // Exactly what the delivered bytes give at an end of input, the final group included.
  testing::scripted_input prefix{c.input.substr(0, fail_after)};
  std::FILE* input = testing::open_scripted_input(prefix);
  EXPECT_EQ(output, testing::capture_output(c.filter, input));
  std::fclose(input);
  EXPECT_TRUE(written);
}

TEST_P(StreamFailures, WriteFailureStopsReading) {
  const filter_case c = GetParam()();
  testing::scripted_input source{c.input};
  std::FILE* input = testing::open_scripted_input(source);
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  std::setvbuf(input, nullptr, _IONBF, 0);  // so reads reach the source as asked

  EXPECT_FALSE(c.filter(input, full));
  EXPECT_EQ(source.position, c.chunk_size);  // the first chunk, and no further read
  std::fclose(full);
  std::fclose(input);
}

}  // namespace
}  // namespace b90
