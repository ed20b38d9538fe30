#include "fd_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace b90 {

namespace {

#ifndef _WIN32
// Waits until a non-blocking descriptor is ready for `events`; whatever poll says, the next
// call tells.
void wait_for(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

bool would_block() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}
#endif

}  // namespace

#ifdef _WIN32

long read_some(int fd, void* buffer, std::size_t size) {
  return _read(fd, buffer, static_cast<unsigned>(size));
}

bool write_all(int fd, const void* bytes, std::size_t size) {
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const int written = _write(fd, next, static_cast<unsigned>(size));
    if (written <= 0) {
      return false;
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

int open_input(const char* path) {
  return _open(path, _O_RDONLY | _O_BINARY);
}

void close_input(int fd) {
  _close(fd);
}

void set_binary_mode(int fd) {
  _setmode(fd, _O_BINARY);
}

void enlarge_if_pipe(int) {}

bool same_regular_file(int, int) {
  return false;  // Windows gives no inode numbers to compare
}

#else

long read_some(int fd, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = read(fd, buffer, size);
    if (count >= 0) {
      return static_cast<long>(count);
    }
    if (would_block()) {
      wait_for(fd, POLLIN);
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

bool write_all(int fd, const void* bytes, std::size_t size) {
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = write(fd, next, size);
    if (written > 0) {
      next += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && would_block()) {
      wait_for(fd, POLLOUT);
    } else if (written == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

int open_input(const char* path) {
  int fd = -1;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void close_input(int fd) {
  close(fd);
}

void set_binary_mode(int) {}

void enlarge_if_pipe(int fd) {
#ifdef F_SETPIPE_SZ
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);  // a refusal leaves the pipe as it was
  }
#else
  (void)fd;
#endif
}

bool same_regular_file(int a, int b) {
  struct stat first;
  struct stat second;
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISREG(first.st_mode) &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

#endif

}  // namespace b90
