// Every encode kernel against the scalar reference, in buffers that end at a guard page, so
// that any access past them faults in every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "encode/encode.hpp"
#include "every_kernel.hpp"
#include "group_vectors.hpp"
#include "guarded_buffer.hpp"
#include "random_text.hpp"

namespace b90 {
namespace {

using EncodeKernel = support::EveryKernel;
B90_INSTANTIATE_FOR_EVERY_KERNEL(EncodeKernel);

// The characters of the complete groups of `data`, encoded from `offset` bytes into a buffer,
// so that the kernel meets every alignment.
std::string encoded_groups(const kernel& kernel, const std::string& data, std::size_t offset = 0) {
  const std::size_t groups = data.size() / GROUP_BYTES;
  support::guarded_buffer bytes(std::string(offset, '\0') + data.substr(0, groups * GROUP_BYTES));
  support::guarded_buffer chars(groups * GROUP_CHARS);
  kernel.encode_groups(bytes.data() + offset, groups, chars.data());
  return std::string(chars.view());
}

TEST_P(EncodeKernel, EncodesTheGroupTable) {
  // Repeated so that the vector steps, not only the scalar tail, see every row.
  std::string bytes;
  std::string chars;
  for (int i = 0; i < 8; ++i) {
    bytes += support::complete_groups().bytes;
    chars += support::complete_groups().chars;
  }
  EXPECT_EQ(encoded_groups(kernel(), bytes), chars);
}

std::string as_bytes(const std::vector<std::uint32_t>& values) {
  std::string data(values.size() * GROUP_BYTES, '\0');
  for (std::size_t i = 0; i < values.size(); ++i) {
    store_group_value(values[i], reinterpret_cast<unsigned char*>(data.data()) + i * GROUP_BYTES);
  }
  return data;
}

TEST_P(EncodeKernel, ValuesAtEveryDigitBoundaryMatchScalar) {
  // Around every multiple of 90^4 and of 90^2, where the upper digits carry and the divisions by
  // 8100 must not round across, and the extremes.
  std::vector<std::uint32_t> values = {
      0, 1, 89, 90, 8099, 8100, 728999, 729000, 65609999, 65610000, 4294967294u, 4294967295u};
  for (std::uint64_t k = 1; k * 65610000 < (1ull << 32); ++k) {
    values.push_back(static_cast<std::uint32_t>(k * 65610000 - 1));
    values.push_back(static_cast<std::uint32_t>(k * 65610000));
  }
  for (std::uint64_t k = 1; k * 8100 < (1ull << 32); ++k) {
    for (const std::uint64_t v : {k * 8100 - 1, k * 8100, k * 8100 + 89, k * 8100 + 90}) {
      values.push_back(static_cast<std::uint32_t>(v));
    }
  }
  const std::string data = as_bytes(values);
  EXPECT_EQ(encoded_groups(kernel(), data), encoded_groups(scalar_kernel(), data));
}

TEST_P(EncodeKernel, EveryGroupCountAtEveryAlignmentMatchesScalar) {
  const std::string data = support::random_bytes(100 * GROUP_BYTES + 32, 13);
  for (std::size_t begin = 0; begin < 32; ++begin) {
    for (std::size_t groups = 0; groups <= 100; ++groups) {
      SCOPED_TRACE(::testing::Message() << "begin " << begin << ", groups " << groups);
      const std::string piece = data.substr(begin, groups * GROUP_BYTES);
      ASSERT_EQ(encoded_groups(kernel(), piece, begin), encoded_groups(scalar_kernel(), piece));
    }
  }
}

TEST_P(EncodeKernel, RandomValuesMatchScalar) {
  const std::string data = support::random_bytes(8000 * 64, 14);
  EXPECT_EQ(encoded_groups(kernel(), data), encoded_groups(scalar_kernel(), data));
}

}  // namespace
}  // namespace b90
