/*
 * Wraps the descriptor calls the programs make, once for Windows and once for POSIX, with _WIN32
 * choosing the half that is built. On POSIX a call that would block goes through would_block and
 * wait_for and is then repeated, an interrupted one is repeated at once, and other errors are
 * reported to the caller. The Windows half has no such waits. print_error formats its text first
 * and sends it through the write_all of whichever half is built.
 */
#include "fd_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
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
  // The timeout of -1 waits without limit, so a quiet peer costs no processor time.
  pollfd ready{fd, events, 0};
  while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

// POSIX lets the two codes differ, so both are tested.
bool would_block() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}
#endif

}  // namespace

void print_error(const char* format, ...) {
  // One buffer serves all calls: a second thread must not print at the same time.
  static char message[8192];
  std::va_list arguments;
  va_start(arguments, format);
  const int size = std::vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  if (size > 0) {
    // vsnprintf returns the length of the uncut text, without the terminator. For 9000 characters,
    // 8191 are in the buffer and only those are written.
    write_all(2, message, std::min(static_cast<std::size_t>(size), sizeof message - 1));
  }
}

const char* kernel_named() {
  const char* named = std::getenv("B90_KERNEL");
  return named != nullptr ? named : "";
}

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

bool reads_own_output(int input, int output) {
  // A file's identity: the volume's serial number and the file's ID on it. The extended query
  // asks nothing of a handle opened for writing only; wine gives such a handle a serial number of
  // 0, and then the ID alone tells.
  FILE_ID_INFO in;
  FILE_ID_INFO out;
  const auto in_handle = reinterpret_cast<HANDLE>(_get_osfhandle(input));
  const auto out_handle = reinterpret_cast<HANDLE>(_get_osfhandle(output));
  if (in_handle == INVALID_HANDLE_VALUE || out_handle == INVALID_HANDLE_VALUE ||
      GetFileType(in_handle) != FILE_TYPE_DISK ||
      !GetFileInformationByHandleEx(in_handle, FileIdInfo, &in, sizeof in) ||
      !GetFileInformationByHandleEx(out_handle, FileIdInfo, &out, sizeof out)) {
    return false;
  }
  const bool same_volume = in.VolumeSerialNumber == out.VolumeSerialNumber ||
                           in.VolumeSerialNumber == 0 || out.VolumeSerialNumber == 0;
  // At or past the end nothing can be read back. A file just truncated by the shell's redirection
  // has position 0 and length 0, so it is not refused.
  return same_volume && std::memcmp(&in.FileId, &out.FileId, sizeof in.FileId) == 0 &&
         _lseeki64(input, 0, SEEK_CUR) < _filelengthi64(input);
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
  // Only a pipe has a capacity to set, so files and terminals are passed over.
  if (fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) {
    fcntl(fd, F_SETPIPE_SZ, 1 << 20);  // a refusal leaves the pipe as it was
  }
#else
  (void)fd;
#endif
}

bool reads_own_output(int input, int output) {
  struct stat in;
  struct stat out;
  // The type is asked of the input alone: equal device and inode numbers make the output the same
  // file.
  return fstat(input, &in) == 0 && fstat(output, &out) == 0 && S_ISREG(in.st_mode) &&
         in.st_dev == out.st_dev && in.st_ino == out.st_ino &&
         lseek(input, 0, SEEK_CUR) < in.st_size;
}

#endif

}  // namespace b90
