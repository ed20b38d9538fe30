/*
 * Writes a stream's buffers in order, in the calling thread or through one writer thread started
 * by overlap. The two threads meet in a single slot: a non-null pending_ belongs to the writer, a
 * null one means it is idle. mutex_ guards the slot, stopping_ and error_, and changed_ signals
 * both a new buffer and a finished one. Call finish before destruction, since the destructor
 * reports no error.
 */
#include "stream_output.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "fd_io.hpp"

namespace b90 {

#ifdef _WIN32

stream_output::~stream_output() = default;

bool stream_output::overlap() {
  return false;
}

bool stream_output::write(const unsigned char* bytes, std::size_t size) {
  return write_all(fd_, bytes, size);
}

bool stream_output::finish() {
  return true;
}

bool stream_output::failed() {
  return false;
}

#else

stream_output::~stream_output() {
  if (overlapping_) {
    pthread_mutex_lock(&mutex_);
    stopping_ = true;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&mutex_);
    // The writer uses the lock and the condition until it returns, so they are destroyed after the
    // join.
    pthread_join(writer_, nullptr);
  }
  pthread_cond_destroy(&changed_);
  pthread_mutex_destroy(&mutex_);
}

bool stream_output::overlap() {
  overlapping_ = pthread_create(&writer_, nullptr, write_handed_over, this) == 0;
  return overlapping_;
}

void* stream_output::write_handed_over(void* self) {
  auto& output = *static_cast<stream_output*>(self);
  pthread_mutex_lock(&output.mutex_);
  for (;;) {
    while (output.pending_ == nullptr && !output.stopping_) {
      pthread_cond_wait(&output.changed_, &output.mutex_);
    }
    // Stopping counts only once the slot is empty, so a buffer handed over before destruction is
    // still written.
    if (output.pending_ == nullptr) {
      break;
    }
    const unsigned char* const bytes = output.pending_;
    const std::size_t size = output.pending_size_;
    pthread_mutex_unlock(&output.mutex_);
    const bool written = write_all(output.fd_, bytes, size);
    // errno belongs to its thread, so the reason travels to the stream's thread in error_.
    const int reason = errno;
    pthread_mutex_lock(&output.mutex_);
    if (!written) {
      output.error_ = reason;
    }
    output.pending_ = nullptr;
    pthread_cond_broadcast(&output.changed_);
  }
  pthread_mutex_unlock(&output.mutex_);
  return nullptr;
}

bool stream_output::wait_until_idle() {
  while (pending_ != nullptr) {
    pthread_cond_wait(&changed_, &mutex_);
  }
  if (error_ != 0) {
    errno = error_;
    return false;
  }
  return true;
}

bool stream_output::hand_over(const unsigned char* bytes, std::size_t size) {
  pthread_mutex_lock(&mutex_);
  const bool idle = wait_until_idle();
  // finish passes a size of 0: it waits but leaves the slot empty.
  if (idle && size > 0) {
    pending_ = bytes;
    pending_size_ = size;
    pthread_cond_broadcast(&changed_);
  }
  // The unlock may not keep errno, which tells why a write failed.
  const int reason = errno;
  pthread_mutex_unlock(&mutex_);
  errno = reason;
  return idle;
}

bool stream_output::write(const unsigned char* bytes, std::size_t size) {
  return overlapping_ ? hand_over(bytes, size) : write_all(fd_, bytes, size);
}

bool stream_output::finish() {
  return overlapping_ ? hand_over(nullptr, 0) : true;
}

bool stream_output::failed() {
  if (!overlapping_) {
    return false;
  }
  pthread_mutex_lock(&mutex_);
  const bool failed = error_ != 0;
  pthread_mutex_unlock(&mutex_);
  return failed;
}

#endif

bool is_regular_file(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace b90
