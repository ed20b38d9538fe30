// The programs' stream loops run on real descriptors whose behaviour the test controls: input
// from a writer thread in messages of chosen sizes, ending at its end or in a connection reset,
// and output into a file or a slowly drained non-blocking pipe.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "stream_filters.hpp"

namespace b90::support {

// A stream loop from `input` to `output`: one of the programs' own, or a test's over them.
using stream_filter = std::function<stream_status(int input, int output)>;

struct filter_run {
  stream_status status;
  std::string output;
};

// How the input ends after its bytes: as a file does, or as a socket whose peer reset it.
enum class input_end { end_of_input, reset };

// Runs `filter` on `input`, delivered in reads of the sizes in `pieces` taken in turn (0: all
// that is left, in pieces of at most 64 KiB), and captures what it writes in a file.
filter_run run_filter(const stream_filter& filter, std::string_view input,
                      std::span<const std::size_t> pieces, input_end end = input_end::end_of_input);

// The same with both descriptors non-blocking pipes: a writer that pauses between small
// pieces, and a reader that drains the output slowly, so that reads and writes would block.
filter_run run_filter_non_blocking(const stream_filter& filter, std::string_view input);

// A program's stream loop on buffers of its own, as a stream_filter.
stream_filter with_buffers(stream_status (*loop)(stream_buffers&, int, int));

}  // namespace b90::support
