#include "stream_output.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "fd_io.hpp"

namespace b90 {

stream_output::~stream_output() {
  if (writer_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    writer_.join();
  }
}

bool stream_output::overlap() {
  try {
    writer_ = std::thread(&stream_output::write_handed_over, this);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void stream_output::write_handed_over() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ != nullptr || stopping_; });
    if (pending_ == nullptr) {
      return;
    }
    const unsigned char* const bytes = pending_;
    const std::size_t size = pending_size_;
    lock.unlock();
    const bool written = write_all(fd_, bytes, size);
    const int reason = errno;
    lock.lock();
    if (!written) {
      error_ = reason;
    }
    pending_ = nullptr;
    changed_.notify_all();
  }
}

bool stream_output::wait_until_idle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return pending_ == nullptr; });
  if (error_ != 0) {
    errno = error_;
    return false;
  }
  return true;
}

bool stream_output::write(const unsigned char* bytes, std::size_t size) {
  if (!writer_.joinable()) {
    return write_all(fd_, bytes, size);
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (!wait_until_idle(lock)) {
    return false;
  }
  if (size > 0) {
    pending_ = bytes;
    pending_size_ = size;
    changed_.notify_all();
  }
  return true;
}

bool stream_output::finish() {
  if (!writer_.joinable()) {
    return true;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  return wait_until_idle(lock);
}

bool stream_output::failed() {
  if (!writer_.joinable()) {
    return false;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  return error_ != 0;
}

bool is_regular_file(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace b90
