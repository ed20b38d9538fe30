// The programs' stream loops give what the library gives in one shot, however reads split the
// input.
#include <gtest/gtest.h>

#include <string>

#include "random_text.hpp"
#include "reference_encoder.hpp"
#include "stream_filters.hpp"
#include "test_streams.hpp"

namespace b90 {
namespace {

std::string run(bool (*filter)(std::FILE*, std::FILE*), const std::string& input,
                std::size_t max_read) {
  testing::scripted_input source{input, max_read};
  std::FILE* stream = testing::open_scripted_input(source);
  std::setvbuf(stream, nullptr, _IONBF, 0);  // so every read reaches the source as asked
  bool written = false;
  const std::string output = testing::capture_output(
      [filter](std::FILE* in, std::FILE* out) { return filter(in, out); }, stream, &written);
  std::fclose(stream);
  EXPECT_TRUE(written);
  return output;
}

TEST(StreamFilters, OutputDoesNotDependOnHowReadsSplitTheInput) {
  const std::string data = testing::random_bytes(30011, 1);
  const std::string text = testing::interleave(testing::reference_encode(data), 3, "\r\n");
  std::string lines;
  const std::string canonical = testing::reference_encode(data);
  for (std::size_t i = 0; i < canonical.size(); i += LINE_LENGTH) {
    lines += canonical.substr(i, LINE_LENGTH) + '\n';
  }
  for (const std::size_t read_size : {0u, 1u, 7u, 4999u}) {
    SCOPED_TRACE(read_size);
    EXPECT_EQ(run(decode_stream, text, read_size), data);
    EXPECT_EQ(run(encode_stream, data, read_size), lines);
  }
}

}  // namespace
}  // namespace b90
