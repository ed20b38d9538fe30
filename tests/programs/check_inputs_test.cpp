// The programs' check loop over several inputs as one stream, read in pieces of chosen sizes: a
// fault is placed in the file it lies in, and strict decoding writes exactly the groups that
// end before it.
#include <b90.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "random_text.hpp"
#include "stream_filters.hpp"
#include "test_streams.hpp"

namespace b90 {
namespace {

// The name goes to start_of_input as a bare pointer, and the placed name is compared after
// check_files has returned, so it must outlive that call, as the string literals in the cases do.
struct input_file {
  const char* name;
  std::string text;
};

// fault and kind are set together, and only when the stream ends with fault_found; otherwise they
// keep these defaults.
struct checked_stream {
  std::optional<placed_fault> fault;
  b90_fault kind = B90_CANONICAL;
  std::string decoded;  // what strict decoding wrote
};

// Checks and strictly decodes the files as b90 --strict does, each read in `pieces`.
checked_stream check_files(const std::vector<input_file>& files,
                           const std::vector<std::size_t>& pieces) {
  // One checker and one decoder serve all the files and are not initialized again between them, so
  // a group begun in one file can end in the next: "Iu-" followed by "V#\n" decodes to "Hi!\n".
  b90_checker checker;
  b90_decoder decoder;
  b90_checker_init(&checker);
  b90_decoder_init(&decoder);
  const auto buffers = std::make_unique<stream_buffers>();
  std::vector<input_start> opened;
  b90_check_result fault{};
  checked_stream result;
  stream_status status = stream_status::done;
  for (const input_file& file : files) {
    // Recorded before the file is read, while the checker still stands at the end of the files
    // before it; place_fault needs these starts to turn an offset in the stream into a file and a
    // place in it.
    opened.push_back(start_of_input(checker, file.name));
    const support::filter_run run = support::run_filter(
        [&](int input, int output) {
          return check_input(*buffers, checker, &decoder, input, output, fault);
        },
        file.text, pieces);
    result.decoded += run.output;
    status = run.status;
    if (status != stream_status::done) {
      break;
    }
  }
  // A short last group can be judged only once no more input can come: the "zz" of "Iu-V#zz"
  // faults here, after the empty file that follows it. A stream that has already stopped skips
  // this step.
  if (status == stream_status::done) {
    const support::filter_run run = support::run_filter(
        [&](int, int output) { return check_end(*buffers, checker, &decoder, output, fault); }, "",
        {});
    result.decoded += run.output;
    status = run.status;
  }
  if (status == stream_status::fault_found) {
    // A fault can be found while reading a later file than the one it lies in: "Iu-V#\nzz" is 8
    // bytes, and the group that "zzz" completes in the next file starts at offset 6, so it belongs
    // to the first.
    result.fault = place_fault(fault, opened);
    result.kind = fault.fault;
  }
  return result;
}

TEST(CheckInputs, PlacesTheFaultInItsFileAndWritesOnlyTheGroupsBeforeIt) {
  // 2000 groups in lines of 76 and a last line of 24: it ends at a group boundary.
  const std::string data = support::random_bytes(8000, 7);
  const std::string lines = support::encode_text(data);
  const std::vector<std::size_t> whole{0};
  const std::vector<std::size_t> small{7, 3};
  // A group above 2^32 - 1 that straddles the first read of 64 KiB: it starts at the last group
  // boundary before offset 65536.
  const std::string big_data = support::random_bytes(70000, 8);
  const std::string big = support::encode_text(big_data);
  std::size_t at = 0;
  std::size_t groups_before = 0;
  for (std::size_t p = 0, digits = 0; p < 65536; ++p) {
    // After the increment digits includes the current digit, so digits - 1 came before it: at the
    // eleventh digit, 10 % 5 is 0 and two whole groups precede.
    if (is_significant(static_cast<unsigned char>(big[p])) && digits++ % GROUP_CHARS == 0) {
      at = p;
      groups_before = (digits - 1) / GROUP_CHARS;
    }
  }
  const std::string straddling = big.substr(0, at) + "zzzzz" + big.substr(at);
  const struct {
    const char* what;
    std::vector<input_file> files;
    std::vector<std::size_t> pieces;
    b90_fault kind;
    placed_fault where;
    std::string decoded;
  } cases[] = {
      {"canonical, in three files",
       {{"a", lines}, {"b", lines}, {"c", lines}},
       small,
       B90_CANONICAL,
       {},
       data + data + data},
      {"in the first of three",
       {{"a", "zzzzz\n"}, {"b", lines}, {"c", lines}},
       whole,
       B90_GROUP_OVERFLOW,
       {"a", 1, 1, 0},
       ""},
      {"at the start of the middle one",
       {{"a", lines}, {"b", "zzzzz\n"}, {"c", lines}},
       small,
       B90_GROUP_OVERFLOW,
       {"b", 1, 1, 0},
       data},
      {"on a later line of the last one",
       {{"a", lines}, {"b", lines}, {"c", "Iu-V#\n  ~\n"}},
       whole,
       B90_NOT_WHITESPACE,
       {"c", 2, 3, 8},
       data + data + "Hi!\n"},
      {"a canonical group straddling two files",
       {{"a", "Iu-"}, {"b", "V#\n"}},
       small,
       B90_CANONICAL,
       {},
       "Hi!\n"},
      {"an overflowing group straddling two files",
       {{"a", "Iu-V#\nzz"}, {"b", "zzz\n"}},
       small,
       B90_GROUP_OVERFLOW,
       {"a", 2, 1, 6},
       "Hi!\n"},
      {"a stray byte inside a group, in pieces",
       {{"a", "Iu-V#VD~$"}},
       small,
       B90_NOT_WHITESPACE,
       {"a", 1, 8, 7},
       "Hi!\n"},
      {"an overflowing group across a read boundary",
       {{"a", lines}, {"b", straddling}},
       whole,
       B90_GROUP_OVERFLOW,
       {"b", at / 77 + 1, at % 77 + 1, at},
       data + big_data.substr(0, groups_before * GROUP_BYTES)},
      {"a final group too large, after an empty file",
       {{"a", lines}, {"b", "Iu-V#zz"}, {"c", ""}},
       small,
       B90_FINAL_GROUP_OVERFLOW,
       {"b", 1, 6, 5},
       data + "Hi!\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const checked_stream result = check_files(c.files, c.pieces);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.decoded, c.decoded);
    ASSERT_EQ(result.fault.has_value(), c.kind != B90_CANONICAL);
    if (result.fault) {
      EXPECT_STREQ(result.fault->name, c.where.name);
      EXPECT_EQ(result.fault->line, c.where.line);
      EXPECT_EQ(result.fault->column, c.where.column);
      EXPECT_EQ(result.fault->offset, c.where.offset);
    }
  }
}

}  // namespace
}  // namespace b90
