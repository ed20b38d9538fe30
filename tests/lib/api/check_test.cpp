// The check: which texts are exactly what the encoder writes, and where the first fault is.
#include <b90.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "codec_calls.hpp"
#include "random_text.hpp"
#include "reference_encoder.hpp"

namespace b90 {
namespace {

b90_check_result check(const std::string& text) {
  b90_check_result result{};
  EXPECT_EQ(b90_check(text.data(), text.size(), &result), B90_OK);
  return result;
}

b90_check_result check_in_pieces(const std::string& text, std::size_t piece) {
  b90_checker checker;
  b90_checker_init(&checker);
  for (std::size_t i = 0; i < text.size(); i += piece) {
    b90_checker_update(&checker, text.data() + i, std::min(piece, text.size() - i));
  }
  b90_check_result result{};
  b90_checker_finish(&checker, &result);
  return result;
}

TEST(Check, FindsTheFirstFaultAndItsOffset) {
  // 2000 canonical groups: the next character starts at offset 10000.
  const std::string chunk = support::reference_encode(support::random_bytes(8000, 5));
  const struct {
    std::string text;
    b90_fault fault;
    std::uint64_t offset;
  } cases[] = {
      {"", B90_CANONICAL, 0},
      {"Iu-V#VD$", B90_CANONICAL, 0},
      {" Iu-V#\r\n\tVD$\n", B90_CANONICAL, 0},
      {"loUJb", B90_CANONICAL, 0},       // 2^32 - 1
      {"moUJb", B90_GROUP_OVERFLOW, 0},  // 2^32
      {"!!!!! \n zzzzz", B90_GROUP_OVERFLOW, 8},
      {chunk + "zzzzz", B90_GROUP_OVERFLOW, 10000},
      {"!", B90_LONE_CHARACTER, 0},
      {"!!!!!\n!", B90_LONE_CHARACTER, 6},
      {chunk + "!", B90_LONE_CHARACTER, 10000},
      {"z!", B90_CANONICAL, 0},  // 89, one byte
      {"zz", B90_FINAL_GROUP_OVERFLOW, 0},
      {"N8\"8", B90_CANONICAL, 0},  // FF FF FF
      {"O8\"8", B90_FINAL_GROUP_OVERFLOW, 0},
      {"!!!!!!!!z", B90_FINAL_GROUP_OVERFLOW, 5},  // in the last group
      {std::string("Iu-V#\0", 6), B90_NOT_WHITESPACE, 5},
      {"~", B90_NOT_WHITESPACE, 0},
      {"Iu-V#\vVD$", B90_NOT_WHITESPACE, 5},
      {"Iu\x80-V#", B90_NOT_WHITESPACE, 2},  // inside a group that is sound
      {chunk + "{", B90_NOT_WHITESPACE, 10000},
      {"zz~zzz", B90_GROUP_OVERFLOW, 0},  // the group starts before the stray byte
      {"!!~", B90_NOT_WHITESPACE, 2},
      {"z~", B90_LONE_CHARACTER, 0},
      {"zz}", B90_FINAL_GROUP_OVERFLOW, 0},
      {"~zzzzz!", B90_NOT_WHITESPACE, 0},  // the first fault only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size() < 40 ? c.text : "a chunk and " + c.text.substr(10000));
    for (const b90_check_result& result :
         {check(c.text), check_in_pieces(c.text, 1), check_in_pieces(c.text, 3)}) {
      EXPECT_EQ(result.fault, c.fault);
      EXPECT_EQ(result.offset, c.offset);
    }
    // The decoder stays forgiving: every text decodes.
    std::size_t written = 0;
    std::string data(b90_decoded_size_max(c.text.size()), '\0');
    EXPECT_EQ(b90_decode(c.text.data(), c.text.size(), data.data(), data.size(), &written), B90_OK);
  }
}

TEST(Check, PlacesTheFaultInItsLineAndColumn) {
  const struct {
    std::string text;
    b90_fault fault;
    std::uint64_t line;
    std::uint64_t column;
  } cases[] = {
      {"Iu-V#\nVD$\n", B90_CANONICAL, 0, 0},
      {"!!!!! \n zzzzz", B90_GROUP_OVERFLOW, 2, 2},
      {"Iu-V#\nVD$\n~", B90_NOT_WHITESPACE, 3, 1},
      {"\n\n\r\n  zz", B90_FINAL_GROUP_OVERFLOW, 4, 3},
      {"!!\n!!\n\x80!\n", B90_NOT_WHITESPACE, 3, 1},  // reported once its group is whole
      {"Iu-V#\r\n\r\n!", B90_LONE_CHARACTER, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const b90_check_result& result : {check(c.text), check_in_pieces(c.text, 1)}) {
      EXPECT_EQ(result.fault, c.fault);
      EXPECT_EQ(result.line, c.line);
      EXPECT_EQ(result.column, c.column);
    }
  }
}

// The verdict on a group whose digits are `digits`, from the reference's arithmetic: a complete
// group must fit in 32 bits, a last one of k digits in k - 1 bytes.
b90_fault expected_group_fault(const std::string& digits) {
  std::uint64_t value = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    value = value * DIGIT_BASE + (static_cast<unsigned char>(digits[i]) - DIGIT_OFFSET);
  }
  if (digits.size() == GROUP_CHARS) {
    return value > UINT32_MAX ? B90_GROUP_OVERFLOW : B90_CANONICAL;
  }
  return value >> (8 * (digits.size() - 1)) != 0 ? B90_FINAL_GROUP_OVERFLOW : B90_CANONICAL;
}

TEST(Check, PassesTheEncodersTextAndFindsEverySingleChangeThatBreaksIt) {
  const std::string data = support::random_bytes(402, 6);
  for (const std::size_t line_length : {0u, 76u, 7u}) {
    SCOPED_TRACE(line_length);
    const std::string text = support::encode_text(data, best_kernel(), line_length);
    ASSERT_EQ(check(text).fault, B90_CANONICAL);
    // Where each digit stands in the text.
    std::vector<std::size_t> places;
    for (std::size_t p = 0; p < text.size(); ++p) {
      if (is_significant(static_cast<unsigned char>(text[p]))) {
        places.push_back(p);
      }
    }
    for (std::size_t p = 0; p < text.size(); ++p) {
      std::string changed = text;
      if (!is_significant(static_cast<unsigned char>(text[p]))) {
        // A line feed turned into a stray byte: the digits still stand, so it is the fault.
        changed[p] = '~';
        const b90_check_result result = check(changed);
        ASSERT_EQ(result.fault, B90_NOT_WHITESPACE);
        ASSERT_EQ(result.offset, p);
        continue;
      }
      const std::size_t digit = static_cast<std::size_t>(
          std::lower_bound(places.begin(), places.end(), p) - places.begin());
      const std::size_t first = digit / GROUP_CHARS * GROUP_CHARS;
      const std::size_t size = std::min(GROUP_CHARS, places.size() - first);
      // Any other digit breaks the text exactly when its group no longer fits, and then the
      // fault is at the group's start.
      for (const char other : {'z', 'S', '#', '!'}) {
        changed[p] = other;
        std::string group;
        for (std::size_t i = first; i < first + size; ++i) {
          group.push_back(changed[places[i]]);
        }
        const b90_fault expected = expected_group_fault(group);
        const b90_check_result result = check(changed);
        ASSERT_EQ(result.fault, expected) << "at " << p << " to " << other;
        ASSERT_EQ(result.offset, expected == B90_CANONICAL ? 0 : places[first])
            << "at " << p << " to " << other;
      }
      // A digit turned into a stray byte: a fault at it, or one that starts before it.
      changed[p] = '|';
      const b90_check_result result = check(changed);
      ASSERT_NE(result.fault, B90_CANONICAL);
      ASSERT_LE(result.offset, p);
      if (result.fault == B90_NOT_WHITESPACE) {
        ASSERT_EQ(result.offset, p);
      }
    }
  }
}

}  // namespace
}  // namespace b90
