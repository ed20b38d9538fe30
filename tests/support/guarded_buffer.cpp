/*
 * Maps whole read-write pages, then takes all access from the first and the last, leaving a usable
 * span between them. The constructors put the buffer at one end of that span, and place() can copy
 * later texts to either end. A failed mapping or protection call aborts.
 */
#include "guarded_buffer.hpp"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace b90::support {

namespace {

std::size_t page_size() {
#ifdef _WIN32
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

unsigned char* map_pages(std::size_t size) {
#ifdef _WIN32
  void* pages = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) {
    pages = nullptr;
  }
#endif
  if (pages == nullptr) {
    std::abort();
  }
  return static_cast<unsigned char*>(pages);
}

void forbid(unsigned char* page, std::size_t size) {
#ifdef _WIN32
  // VirtualProtect fails without somewhere to store the old protection.
  DWORD old;
  const bool done = VirtualProtect(page, size, PAGE_NOACCESS, &old) != 0;
#else
  const bool done = mprotect(page, size, PROT_NONE) == 0;
#endif
  if (!done) {
    std::abort();
  }
}

}  // namespace

guarded_buffer::guarded_buffer(std::size_t size, flush_with edge) : size_(size) {
  const std::size_t page = page_size();
  // Rounded up to whole pages: with 4096-byte pages, 5000 bytes get 8192 usable, and flush with
  // the end they start 3192 bytes into the span. Size 0 leaves no usable page, so data_ points at
  // a guard page.
  const std::size_t usable = (size + page - 1) / page * page;
  mapping_size_ = page + usable + page;
  mapping_ = map_pages(mapping_size_);
  forbid(mapping_, page);
  forbid(mapping_ + page + usable, page);
  data_ = edge == flush_with::start ? mapping_ + page : mapping_ + page + usable - size;
}

guarded_buffer::guarded_buffer(std::string_view contents, flush_with edge)
    : guarded_buffer(contents.size(), edge) {
  if (!contents.empty()) {
    std::memcpy(data_, contents.data(), contents.size());
  }
}

unsigned char* guarded_buffer::place(std::string_view contents, flush_with edge) {
  if (contents.size() > size_) {
    std::abort();
  }
  // The whole usable span, whichever edge the buffer was made flush with.
  const std::size_t page = page_size();
  unsigned char* const first = mapping_ + page;
  unsigned char* const last = mapping_ + mapping_size_ - page;
  // Overwrites what lies there and leaves data_ alone, so callers need the returned pointer.
  unsigned char* at = edge == flush_with::start ? first : last - contents.size();
  if (!contents.empty()) {
    std::memcpy(at, contents.data(), contents.size());
  }
  return at;
}

guarded_buffer::~guarded_buffer() {
#ifdef _WIN32
  // MEM_RELEASE requires size 0 and frees the whole reservation.
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mapping_size_);
#endif
}

}  // namespace b90::support
