// The programs' reads and writes: plain file descriptors, made robust against whatever the
// other end of a pipe or terminal does.
#pragma once

#include <cstddef>

namespace b90 {

// Reads what is there, up to `size` bytes: waits for input on a non-blocking descriptor and
// retries an interrupted call. Returns the count, 0 at the end of the input, -1 on a failure.
long read_some(int fd, void* buffer, std::size_t size);

// Writes all `size` bytes, whatever short writes, interrupted calls and non-blocking
// descriptors do; false on a failure. Nothing to write is no write at all.
bool write_all(int fd, const void* bytes, std::size_t size);

// Writes a message to standard error, formatted from `format`, a literal. The text is formatted
// into a static buffer and written in one call, where the C library's unbuffered stderr would
// format it on a stack buffer of 8 KiB. Messages longer than 8 KiB are cut.
__attribute__((format(printf, 1, 2))) void print_error(const char* format, ...);

// What B90_KERNEL holds, "" when unset: for the message that refuses a name the library does not
// know.
const char* kernel_named();

// Opens `path` for reading binary data; -1 on a failure.
int open_input(const char* path);
void close_input(int fd);

// Binary data must pass untouched where the platform has a text mode: no CR before LF, no end
// at byte 26.
void set_binary_mode(int fd);

// A pipe of 1 MiB instead of the default 64 KiB, where the system allows it: neither end then
// waits on the other at every 64 KiB. Anything else is left as it is.
void enlarge_if_pipe(int fd);

// Whether reading `input` would read back what is written to `output`, as cat refuses it: both
// are the same regular file, and bytes are left to read in it.
bool reads_own_output(int input, int output);

}  // namespace b90
