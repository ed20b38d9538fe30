// The shared test vectors through the C API, on the kernel B90_KERNEL names: every binding
// answers the same records the same way.
#include <b90.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "requested_kernel.hpp"

namespace {

// One row of the vectors file, split at tabs: fields[0] is the kind that records_of selects by,
// and the meaning of the rest depends on that kind. The line number goes into the failure trace.
struct record {
  std::vector<std::string> fields;
  int line;
};

std::string from_hex(const std::string& field) {
  std::string bytes;
  // A dash stands for no bytes. An empty field at the end of a row would be lost, because getline
  // yields nothing after the last tab.
  if (field == "-") {
    return bytes;
  }
  // Two hex digits make one byte, so 4869 becomes the two bytes of Hi.
  for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(field.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

std::vector<record> records_of(const std::string& kind) {
  std::ifstream file(B90_VECTORS_FILE);
  EXPECT_TRUE(file) << "cannot read " << B90_VECTORS_FILE;
  std::vector<record> records;
  std::string line;
  // The count goes up for skipped lines too, so it matches the line number an editor shows.
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) {
      fields.push_back(field);
    }
    // fields[0] exists because empty lines were skipped above.
    if (fields[0] == kind) {
      records.push_back({fields, number});
    }
  }
  // Without this check, a kind with no rows would leave the caller's loop with nothing to do, and
  // its test would pass.
  EXPECT_FALSE(records.empty()) << "no " << kind << " records";
  return records;
}

std::string decoded(const std::string& text) {
  std::string data(b90_decoded_size(text.data(), text.size()), '\0');
  std::size_t written = 0;
  EXPECT_EQ(b90_decode(text.data(), text.size(), data.data(), data.size(), &written), B90_OK);
  data.resize(written);
  return data;
}

// What b90 --strict writes and the fault it reports: the in-place checked decode, then the
// final group only if the whole text is canonical.
std::string strictly_decoded(const std::string& text, b90_check_result& result) {
  // The text must lie behind the headroom because the decoded bytes are written from the start of
  // the same buffer.
  std::string buffer(B90_IN_PLACE_HEADROOM, '\0');
  buffer += text;
  b90_decoder decoder;
  b90_checker checker;
  b90_decoder_init(&decoder);
  b90_checker_init(&checker);
  std::size_t written = 0;
  EXPECT_EQ(
      b90_decoder_update_in_place_checked(&decoder, &checker, buffer.data(), text.size(), &written),
      B90_OK);
  // The bytes are copied out now because decoder_finish reuses written for the length of the tail.
  std::string data = buffer.substr(0, written);
  b90_checker_finish(&checker, &result);
  // A short last group is judged only when the checker finishes, so that has to come before the
  // decoder's finish. For Iu-V#zz the result is the four bytes of the first group: zz is 89 + 89 *
  // 90 = 8099, too large for one byte, and is not written.
  if (result.fault == B90_CANONICAL) {
    char tail[B90_DECODER_FINISH_MAX];
    EXPECT_EQ(b90_decoder_finish(&decoder, tail, sizeof tail, &written), B90_OK);
    data.append(tail, written);
  }
  return data;
}

// These spellings must match the fault names in the check records. With no default case, a
// compiler can warn when a new fault is not handled here.
const char* kind_name(b90_fault fault) {
  switch (fault) {
    case B90_CANONICAL:
      return "canonical";
    case B90_GROUP_OVERFLOW:
      return "group_overflow";
    case B90_LONE_CHARACTER:
      return "lone_character";
    case B90_FINAL_GROUP_OVERFLOW:
      return "final_group_overflow";
    case B90_NOT_WHITESPACE:
      return "not_whitespace";
  }
  return "unknown";
}

TEST(Vectors, EncodeWritesTheTextAndDecodesBack) {
  for (const record& r : records_of("encode")) {
    SCOPED_TRACE("vectors line " + std::to_string(r.line));
    // Fields of an encode record: line length, data in hex, text in hex.
    const std::size_t line_length = std::stoul(r.fields[1]);
    const std::string data = from_hex(r.fields[2]);
    const std::string text = from_hex(r.fields[3]);
    std::string out(b90_encoded_size(data.size(), line_length), '\0');
    std::size_t written = 0;
    ASSERT_EQ(b90_encode(data.data(), data.size(), line_length, out.data(), out.size(), &written),
              B90_OK);
    EXPECT_EQ(out.substr(0, written), text);
    // This decodes the text from the record, not the encoder's output, so the two directions are
    // tested independently.
    EXPECT_EQ(decoded(text), data);
    b90_check_result result{};
    ASSERT_EQ(b90_check(text.data(), text.size(), &result), B90_OK);
    EXPECT_EQ(result.fault, B90_CANONICAL);
  }
}

TEST(Vectors, DecodeSkipsWhatIsNotADigit) {
  for (const record& r : records_of("decode")) {
    SCOPED_TRACE("vectors line " + std::to_string(r.line));
    // Fields of a decode record: the text, then the bytes expected from it, both in hex.
    EXPECT_EQ(decoded(from_hex(r.fields[1])), from_hex(r.fields[2]));
  }
}

TEST(Vectors, CheckAndStrictDecodeFindTheFirstFault) {
  for (const record& r : records_of("check")) {
    SCOPED_TRACE("vectors line " + std::to_string(r.line));
    // Fields of a check record: text, fault name, offset, line, column, and the bytes strict
    // decoding gives before it stops.
    const std::string text = from_hex(r.fields[1]);
    b90_check_result result{};
    ASSERT_EQ(b90_check(text.data(), text.size(), &result), B90_OK);
    EXPECT_STREQ(kind_name(result.fault), r.fields[2].c_str());
    EXPECT_EQ(result.offset, std::stoull(r.fields[3]));
    EXPECT_EQ(result.line, std::stoull(r.fields[4]));
    EXPECT_EQ(result.column, std::stoull(r.fields[5]));

    b90_check_result strict{};
    // This call also fills strict, so it has to run before the comparisons below, which hold the
    // in-place route to the same verdict as the one-shot check.
    EXPECT_EQ(strictly_decoded(text, strict), from_hex(r.fields[6]));
    EXPECT_STREQ(kind_name(strict.fault), r.fields[2].c_str());
    EXPECT_EQ(strict.offset, result.offset);
    EXPECT_EQ(strict.line, result.line);
    EXPECT_EQ(strict.column, result.column);
  }
}

}  // namespace
