// Decodes its input with every kernel this CPU runs and with the scalar reference, whole and
// split into reads of random sizes, and stops at the first difference. Each kernel's two steps
// also run in buffers that end at a guard page, so any access past them faults in every build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "codec_calls.hpp"
#include "decode/decode.hpp"
#include "guarded_buffer.hpp"

namespace {

void require(bool condition, const char* what, const b90::decode_kernel& kernel) {
  if (!condition) {
    std::fprintf(stderr, "%s differs for the %s kernel\n", what, kernel.name);
    std::abort();
  }
}

void check_steps(const b90::decode_kernel& kernel, std::string_view text) {
  const std::size_t begin = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 5;
  b90::support::guarded_buffer bytes(text);
  b90::support::guarded_buffer reference(text);
  const std::size_t start = std::min(begin, text.size());
  const std::size_t size = text.size() - start;
  const std::size_t end = start + kernel.compact(bytes.data() + start, size, bytes.data() + start);
  const std::size_t reference_end =
      start +
      b90::scalar_decode_kernel().compact(reference.data() + start, size, reference.data() + start);
  require(end == reference_end && bytes.view().substr(0, end) == reference.view().substr(0, end),
          "compaction", kernel);
  // From the text into a buffer of its own, as the copying decoder gathers it.
  b90::support::guarded_buffer source(text.substr(start));
  b90::support::guarded_buffer gathered(size);
  const std::size_t count = kernel.compact(source.data(), size, gathered.data());
  require(count == end - start &&
              gathered.view().substr(0, count) == reference.view().substr(start, count),
          "gathering", kernel);

  // The compacted characters from `start` on are digits: decode whole groups of them.
  const std::size_t groups = (end - start) / b90::GROUP_CHARS;
  const b90::support::guarded_buffer chars(bytes.view().substr(start, groups * b90::GROUP_CHARS));
  b90::support::guarded_buffer output(groups * b90::GROUP_BYTES);
  b90::support::guarded_buffer reference_output(groups * b90::GROUP_BYTES);
  kernel.decode_groups(chars.data(), groups, output.data());
  b90::scalar_decode_kernel().decode_groups(chars.data(), groups, reference_output.data());
  require(output.view() == reference_output.view(), "group decoding", kernel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string expected =
      b90::support::decode_in_reads(text, b90::scalar_decode_kernel(), b90::CHUNK_TEXT_SIZE);

  std::minstd_rand random(static_cast<std::uint32_t>(size));
  std::vector<std::size_t> read_sizes(16);
  for (std::size_t& read_size : read_sizes) {
    // One draw a statement: the order of two in one expression is the compiler's choice.
    const bool short_read = random() % 2 != 0;
    read_size = 1 + random() % (short_read ? 16 : b90::CHUNK_TEXT_SIZE);
  }

  for (const b90::decode_kernel* kernel : b90::all_decode_kernels()) {
    if (!kernel->is_supported()) {
      continue;
    }
    check_steps(*kernel, text);
    require(b90::support::decode_in_reads(text, *kernel, b90::CHUNK_TEXT_SIZE) == expected,
            "whole decoding", *kernel);
    require(b90::support::decode_in_reads(text, *kernel, read_sizes) == expected,
            "decoding in random reads", *kernel);
  }
  return 0;
}
