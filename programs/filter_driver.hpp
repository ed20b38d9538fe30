// The command line shared by the filters: no argument reads standard input, one argument is the
// path of the input file, more print the usage line.
#pragma once

#include "stream_filters.hpp"

namespace b90 {

// Turns all of the input descriptor into the output descriptor, in the buffers given.
using stream_filter = stream_status (*)(stream_buffers& buffers, int input, int output);

// What the filter reads. Standard input keeps the platform's mode for text (where text mode
// differs, it ends at a byte 26); binary data must arrive untranslated.
enum class input_kind { text, binary };

// Runs `filter` as the program's whole life and returns its exit status: 0, or 1 when the input
// cannot be opened or read, is the output file itself, or standard output cannot be written.
// `usage_arguments` follows the program name in the usage line, e.g. " [input.txt] > output.bin".
int run_filter(int argc, char** argv, const char* usage_arguments, stream_filter filter,
               input_kind input);

}  // namespace b90
