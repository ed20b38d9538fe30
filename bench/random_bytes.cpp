// Writes SIZE pseudo-random bytes from a fixed seed, the same on every machine.
// usage: random_bytes SIZE > data.bin
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: random_bytes SIZE > data.bin\n", stderr);
    return 2;
  }
  unsigned long long remaining = std::strtoull(argv[1], nullptr, 10);
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  static unsigned char block[1 << 16];
  while (remaining > 0) {
    for (unsigned char& byte : block) {
      state ^= state << 13;  // xorshift64
      state ^= state >> 7;
      state ^= state << 17;
      byte = static_cast<unsigned char>(state >> 56);
    }
    const unsigned long long size = remaining < sizeof block ? remaining : sizeof block;
    if (std::fwrite(block, 1, size, stdout) != size) {
      return 1;
    }
    remaining -= size;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
