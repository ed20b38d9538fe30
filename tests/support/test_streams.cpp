#include "test_streams.hpp"

#include <b90.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "requested_kernel.hpp"

namespace b90::support {

namespace {

constexpr std::size_t LARGEST_MESSAGE = 64 * 1024;

void require(bool condition, const char* what) {
  if (!condition) {
    std::perror(what);
    std::abort();
  }
}

void write_fully(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    require(written > 0, "test writer");
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Sends all `size` bytes, or as many as the reader takes before it shuts its end: false then.
bool send_unless_closed(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) {
      return false;
    }
    require(sent > 0, "test writer");
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

std::string read_to_end(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) != 0;) {
    require(count > 0, "test reader");
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

}  // namespace

filter_run run_filter(const stream_filter& filter, std::string_view input,
                      std::span<const std::size_t> pieces, input_end end) {
  // Messages keep their sizes on a packet socket: each read returns one of them. A reset comes
  // from a stream socket closed with bytes of its own unread.
  int sockets[2];
  const int type = end == input_end::reset ? SOCK_STREAM : SOCK_SEQPACKET;
  require(socketpair(AF_UNIX, type, 0, sockets) == 0, "socketpair");
  const int writer = sockets[0];
  const int reader = sockets[1];
  if (end == input_end::reset) {
    write_fully(reader, "x", 1);
  }
  std::thread feed([&] {
    std::size_t position = 0;
    for (std::size_t i = 0; position < input.size(); ++i) {
      const std::size_t asked = pieces.empty() ? 0 : pieces[i % pieces.size()];
      const std::size_t size = std::min(
          {asked == 0 ? LARGEST_MESSAGE : asked, LARGEST_MESSAGE, input.size() - position});
      if (!send_unless_closed(writer, input.data() + position, size)) {
        break;
      }
      position += size;
    }
    close(writer);
  });
  std::FILE* file = std::tmpfile();
  require(file != nullptr, "tmpfile");
  const int output = fileno(file);
  const stream_status status = filter(reader, output);
  // A filter that stopped before the end leaves the rest unread: the feed then stops too,
  // where it would wait for a reader for ever.
  shutdown(reader, SHUT_RDWR);
  feed.join();
  close(reader);
  lseek(output, 0, SEEK_SET);
  filter_run run{status, read_to_end(output)};
  std::fclose(file);
  return run;
}

stream_filter with_buffers(stream_status (*loop)(stream_buffers&, int, int)) {
  const std::shared_ptr<stream_buffers> buffers = std::make_shared<stream_buffers>();
  return [loop, buffers](int input, int output) { return loop(*buffers, input, output); };
}

filter_run run_filter_non_blocking(const stream_filter& filter, std::string_view input) {
  int in[2];
  int out[2];
  require(pipe(in) == 0 && pipe(out) == 0, "pipe");
  require(fcntl(in[0], F_SETFL, O_NONBLOCK) == 0 && fcntl(out[1], F_SETFL, O_NONBLOCK) == 0,
          "fcntl");
  std::thread feed([&] {
    for (std::size_t position = 0; position < input.size(); position += 4096) {
      write_fully(in[1], input.data() + position,
                  std::min<std::size_t>(4096, input.size() - position));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(in[1]);
  });
  std::string output;
  std::thread drain([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the pipe fill up first
    char buffer[4096];
    for (ssize_t count; (count = read(out[0], buffer, sizeof buffer)) != 0;) {
      require(count > 0, "test drain");
      output.append(buffer, static_cast<std::size_t>(count));
    }
  });
  const stream_status status = filter(in[0], out[1]);
  close(out[1]);
  feed.join();
  drain.join();
  close(in[0]);
  close(out[0]);
  return {status, output};
}

}  // namespace b90::support
