#include <gtest/gtest.h>

#include <random>
#include <string>

#include "decode/base90_decode.hpp"
#include "reference_encoder.hpp"
#include "test_streams.hpp"

namespace b90 {
namespace {

using testing::decode_in_reads;
using testing::decode_text;
using testing::reference_encode;

std::string random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) {
    b = static_cast<char>(random());
  }
  return bytes;
}

// Canonical text with a run of skipped bytes after every `every`-th character.
std::string interleave(const std::string& text, std::size_t every, const std::string& skipped) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    result.push_back(text[i]);
    if ((i + 1) % every == 0) {
      result += skipped;
    }
  }
  return result;
}

std::string skipped_byte_values() {
  std::string values;
  for (int c = 0; c < 256; ++c) {
    if (!is_significant(static_cast<unsigned char>(c))) {
      values.push_back(static_cast<char>(c));
    }
  }
  return values;
}

TEST(DecodeStream, EmptyAndAllSkippedInputDecodeToNothing) {
  EXPECT_EQ(decode_text(""), "");
  EXPECT_EQ(decode_text(skipped_byte_values()), "");
  EXPECT_EQ(decode_text(std::string(3 * INPUT_CHUNK_SIZE, '\n')), "");
}

TEST(DecodeStream, OutputLengthAtChunkSizes) {
  // n significant characters decode to 4 * (n / 5) bytes, plus n % 5 - 1 for a final group.
  const struct {
    std::size_t chars;
    std::size_t bytes;
  } cases[] = {{9, 7}, {9999, 7999}, {10000, 8000}, {10001, 8000}, {10002, 8001}, {20000, 16000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chars);
    EXPECT_EQ(decode_text(std::string(c.chars, 'z')).size(), c.bytes);
    EXPECT_EQ(decode_in_reads(std::string(c.chars, 'z'), INPUT_CHUNK_SIZE).size(), c.bytes);
  }
}

TEST(DecodeStream, OutputDoesNotDependOnHowReadsSplitTheInput) {
  const std::string data = random_bytes(30011, 1);
  const std::string text = interleave(reference_encode(data), 3, "\r\n");
  for (std::size_t read_size : {1u, 7u, 4999u, 10000u}) {
    SCOPED_TRACE(read_size);
    EXPECT_EQ(decode_text(text, read_size), data);
    EXPECT_EQ(decode_in_reads(text, read_size), data);
  }
}

TEST(DecodeStream, EverySkippedByteIsIgnoredInsideAGroupAndAtAChunkBoundary) {
  const std::string data = random_bytes(8004, 2);
  const std::string text = reference_encode(data);  // 10005 characters
  for (const char skipped : skipped_byte_values()) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(skipped)));
    // Inside the first group, and as the last byte of the first chunk so that the group that
    // straddles the boundary loses a character to it.
    std::string inside = text;
    inside.insert(2, 1, skipped);
    std::string at_boundary = text;
    at_boundary.insert(INPUT_CHUNK_SIZE - 1, 1, skipped);
    std::string runs = interleave(text, 1, std::string(3, skipped));
    EXPECT_EQ(decode_text(inside), data);
    EXPECT_EQ(decode_text(at_boundary), data);
    EXPECT_EQ(decode_in_reads(runs, 4999), data);
  }
}

TEST(DecodeStream, RoundTripsRandomData) {
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 64; ++size) {
    sizes.push_back(size);
  }
  sizes.insert(sizes.end(), {7999, 8000, 8001, 1 << 20});
  for (const std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string data = random_bytes(size, static_cast<std::uint32_t>(size));
    EXPECT_EQ(decode_text(reference_encode(data)), data);
  }
}

TEST(DecodeStream, ReadFailureEndsInputLikeEndOfInput) {
  const std::string data = random_bytes(20000, 3);
  const std::string text = reference_encode(data);
  const std::size_t fail_after = 12347;  // inside a group of the second chunk
  testing::scripted_input source{text, 0, fail_after};
  std::FILE* input = testing::open_scripted_input(source);
  bool written = false;
  const std::string decoded = testing::capture_output(decode_stream, input, &written);

  EXPECT_TRUE(written);
  EXPECT_TRUE(std::ferror(input));
  // Exactly what the delivered characters stand for, the final partial group included.
  EXPECT_EQ(decoded, decode_text(text.substr(0, fail_after)));
  EXPECT_EQ(decoded.size(), fail_after / 5 * 4 + fail_after % 5 - 1);
  std::fclose(input);
}

TEST(DecodeStream, StopsReadingWhenWritingFails) {
  const std::string text = reference_encode(random_bytes(100000, 4));
  testing::scripted_input source{text};
  std::FILE* input = testing::open_scripted_input(source);
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  std::setvbuf(input, nullptr, _IONBF, 0);  // so reads reach the source as asked

  EXPECT_FALSE(decode_stream(input, full));
  EXPECT_EQ(source.position, INPUT_CHUNK_SIZE);  // the first chunk, and no further read
  std::fclose(full);
  std::fclose(input);
}

}  // namespace
}  // namespace b90
