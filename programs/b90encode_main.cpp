/*
 * Runs encode_stream over binary input through run_filter, whose result becomes the exit status.
 */
#include "filter_driver.hpp"
#include "stream_filters.hpp"

int main(int argc, char** argv) {
  return b90::run_filter(argc, argv, " [input.bin] > output.txt", b90::encode_stream,
                         b90::input_kind::binary);
}
