// Writing a chunk's output, shared by the streaming loops of both directions.
#pragma once

#include <cstddef>
#include <cstdio>

namespace b90 {

// One block write; false if it did not take every byte. Nothing to write is no write at all.
inline bool write_block(const unsigned char* bytes, std::size_t size, std::FILE* output) {
  return size == 0 || std::fwrite(bytes, 1, size, output) == size;
}

}  // namespace b90
