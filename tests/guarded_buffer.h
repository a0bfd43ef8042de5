// Memory that ends (or starts) right at a page the process may not touch, so
// that a read one byte past the end (or before the start) faults at once,
// with or without a sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

class GuardedBuffer {
 public:
  enum Side { kGuardAfter, kGuardBefore };

  explicit GuardedBuffer(const std::string& bytes, Side side = kGuardAfter)
      : GuardedBuffer(bytes.size(), side) {
    if (!bytes.empty()) memcpy(data_, bytes.data(), bytes.size());
  }
  GuardedBuffer(size_t size, Side side) : size_(size) {
    const size_t page = PageSize();
    const size_t dataPages = (size + page - 1) / page;
    total_ = (dataPages + 1) * page;
#ifdef _WIN32
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(side == kGuardAfter ? base_ + dataPages * page : base_, page, PAGE_NOACCESS,
                   &old);
#else
    base_ = static_cast<uint8_t*>(
        mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(side == kGuardAfter ? base_ + dataPages * page : base_, page, PROT_NONE);
#endif
    data_ = side == kGuardAfter ? base_ + dataPages * page - size : base_ + page;
  }
  ~GuardedBuffer() {
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, total_);
#endif
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* Data() { return data_; }
  size_t Size() const { return size_; }

 private:
  static size_t PageSize() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
  }

  uint8_t* base_;
  uint8_t* data_;
  size_t size_;
  size_t total_;
};
