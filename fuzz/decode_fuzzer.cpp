// Decodes, checks and strictly decodes its input with every kernel this CPU runs, whole and in
// pieces of random sizes, in place and into exactly the room it needs, in buffers at guard pages,
// and stops at the first difference from the scalar kernel, the reference check or a plain
// decoder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_with_kernel.hpp"
#include "codec_calls.hpp"
#include "dispatch/kernel.hpp"
#include "guarded_buffer.hpp"

namespace {

void require(bool condition, const char* what, const b90::kernel& k) {
  if (!condition) {
    std::fprintf(stderr, "%s differs for the %s kernel\n", what, k.name);
    std::abort();
  }
}

// One shot into exactly the room the bytes need, and one byte less.
std::string one_shot(const b90::kernel& k, std::string_view text, std::size_t size) {
  const b90::support::guarded_buffer input(text);
  b90::support::guarded_buffer output(size);
  std::size_t written = 0;
  const b90_status status =
      b90::api::decode_with(k, input.data(), input.size(), output.data(), size, &written);
  require(status == B90_OK && written == size, "decoding into its exact room", k);
  if (size > 0) {
    b90::support::guarded_buffer short_room(size - 1);
    require(b90::api::decode_with(k, input.data(), input.size(), short_room.data(), size - 1,
                                  &written) == B90_OUTPUT_TOO_SMALL &&
                written == 0,
            "decoding into a byte too little room", k);
  }
  return std::string(output.view());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const b90::kernel& scalar = b90::scalar_kernel();
  const std::string expected = b90::support::decode_text(text, scalar);
  const b90::support::check_outcome checked = b90::support::check_text_by_reference(text);
  const std::size_t end = checked.verdict.fault == B90_CANONICAL
                              ? text.size()
                              : static_cast<std::size_t>(checked.verdict.offset);
  const std::string strict_bytes = b90::support::groups_before(text, end);

  std::minstd_rand random(static_cast<std::uint32_t>(size));
  std::vector<std::size_t> pieces(16);
  for (std::size_t& piece : pieces) {
    // One draw a statement: the order of two in one expression is the compiler's choice.
    const bool short_piece = random() % 2 != 0;
    piece = 1 + random() % (short_piece ? 16 : 3000);
  }
  const std::size_t whole = 0;

  for (const b90::kernel* k : b90::all_kernels()) {
    if (!k->is_supported()) {
      continue;
    }
    require(one_shot(*k, text, expected.size()) == expected, "one-shot decoding", *k);
    require(b90::support::decode_text(text, *k, pieces) == expected, "decoding in pieces", *k);
    require(b90::support::decode_text_in_place(text, *k, pieces) == expected,
            "decoding in place in pieces", *k);
    for (const std::span<const std::size_t> cut :
         {std::span<const std::size_t>(&whole, 1), std::span<const std::size_t>(pieces)}) {
      require(b90::support::check_text(text, *k, cut) == checked, "the check", *k);
      const b90::support::strict_outcome strict = b90::support::decode_strictly(text, *k, cut);
      require(strict.check == checked && strict.bytes == strict_bytes, "strict decoding", *k);
    }
  }
  return 0;
}
