// The I/O of the plain decoder design and nothing else: reads of 10000 bytes and writes of
// 8000, through stdio's default buffers of a few KiB. No floor for a decoder (cat and dd are
// those): the cost of that design's I/O alone.
// usage: stdio_copy [input] > output
#include <cstdio>

int main(int argc, char** argv) {
  std::FILE* input = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
  if (input == nullptr) {
    return 1;
  }
  static unsigned char chunk[10000];
  while (std::fread(chunk, 1, sizeof chunk, input) > 0) {
    std::fwrite(chunk, 1, 8000, stdout);
  }
  return 0;
}
