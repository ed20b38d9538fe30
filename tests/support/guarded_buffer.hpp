// A buffer between two inaccessible pages, flush against the one after it or, when asked, the
// one before it, so that reading or writing one byte past that end faults in every build, with
// or without a sanitizer, under emulation too.
#pragma once

#include <cstddef>
#include <string_view>

namespace b90::support {

// Which end of the buffer touches a guard page.
enum class flush_with { end, start };

class guarded_buffer {
 public:
  explicit guarded_buffer(std::size_t size, flush_with edge = flush_with::end);
  explicit guarded_buffer(std::string_view contents, flush_with edge = flush_with::end);
  ~guarded_buffer();
  guarded_buffer(const guarded_buffer&) = delete;
  guarded_buffer& operator=(const guarded_buffer&) = delete;

  unsigned char* data() { return data_; }
  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {reinterpret_cast<const char*>(data_), size_}; }

  // `contents` copied to the buffer's end (or start), which touches its guard page, so that
  // one buffer serves many texts; the place of the first byte. The contents fit in the buffer.
  unsigned char* place(std::string_view contents, flush_with edge = flush_with::end);

 private:
  unsigned char* mapping_;
  std::size_t mapping_size_;
  unsigned char* data_;
  std::size_t size_;
};

}  // namespace b90::support
