// Runs a command with its standard input and output set non-blocking, as a parent process that
// shares its pipes or terminal may leave them.
// usage: nonblocking COMMAND [ARGUMENT]...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: nonblocking COMMAND [ARGUMENT]...\n", stderr);
    return 2;
  }
  for (const int fd : {0, 1}) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
      std::perror("nonblocking");
      return 127;
    }
  }
  execvp(argv[1], argv + 1);
  std::perror(argv[1]);
  return 127;
}
