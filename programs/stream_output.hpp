// Where a stream's bytes go: written by the stream's own thread, or handed to a writer thread
// that writes one buffer while the stream reads and converts into the other, as compression
// tools overlap their output. Only b90 overlaps, and only into a regular file, where a write
// costs as much as a read and never blocks on a reader; the filters stay single-threaded. The
// thread is a POSIX one, so the programs need no C++ runtime; on Windows the writes stay in the
// stream's thread.
#pragma once

#include <cstddef>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace b90 {

class stream_output {
 public:
  explicit stream_output(int fd) : fd_(fd) {}
  ~stream_output();
  stream_output(const stream_output&) = delete;
  stream_output& operator=(const stream_output&) = delete;

  // Starts the writer thread; false if it cannot, and the writes then stay in this thread.
  bool overlap();

  // Writes bytes[0, size) after everything written before. Through the writer it waits for the
  // previous buffer to be written and hands this one over, which must stay untouched until the
  // next call: the stream fills the other of its two buffers meanwhile. False once a write has
  // failed, with errno set to why; nothing after a failed write is written.
  bool write(const unsigned char* bytes, std::size_t size);

  // Waits until every buffer handed over is written; false, with errno set, if a write failed.
  bool finish();

  // Whether a write is known to have failed, so that the stream stops reading.
  bool failed();

 private:
  int fd_;
#ifndef _WIN32
  static void* write_handed_over(void* self);
  // Waits, with the lock held, until the writer has no buffer; false if a write failed.
  bool wait_until_idle();
  // Waits until the writer is idle and hands it bytes[0, size), if any: false if a write failed.
  bool hand_over(const unsigned char* bytes, std::size_t size);

  bool overlapping_ = false;
  pthread_t writer_{};
  pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed_ = PTHREAD_COND_INITIALIZER;
  const unsigned char* pending_ = nullptr;  // the buffer handed over, until it is written
  std::size_t pending_size_ = 0;
  bool stopping_ = false;
  int error_ = 0;  // errno of the write that failed
#endif
};

// Whether `fd` is a regular file, where b90 overlaps its writes.
bool is_regular_file(int fd);

}  // namespace b90
