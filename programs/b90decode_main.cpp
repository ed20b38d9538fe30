/*
 * Runs decode_stream over text input through run_filter, whose result becomes the exit status.
 */
#include "filter_driver.hpp"
#include "stream_filters.hpp"

int main(int argc, char** argv) {
  return b90::run_filter(argc, argv, " [input.txt] > output.bin", b90::decode_stream,
                         b90::input_kind::text);
}
