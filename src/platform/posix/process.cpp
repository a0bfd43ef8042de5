// The process: its command line, its program file, time, and its end.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/support.h"

namespace plat {

namespace {

constexpr uint32_t kErrorInsufficientBuffer = 122;

// Appends one argument quoted so that the Windows rules for splitting a
// command line give it back unchanged.
size_t AppendArgument(char* out, const char* arg) {
  size_t n = 0;
  bool quote = arg[0] == 0 || strpbrk(arg, " \t\"") != nullptr;
  if (!quote) {
    n = strlen(arg);
    memcpy(out, arg, n);
    return n;
  }
  out[n++] = '"';
  size_t backslashes = 0;
  for (const char* p = arg;; p++) {
    if (*p == '\\') {
      backslashes++;
      continue;
    }
    // Backslashes double before a quote, whether the argument's or the closing one.
    size_t copies = (*p == '"' || *p == 0) ? backslashes * 2 : backslashes;
    memset(out + n, '\\', copies);
    n += copies;
    backslashes = 0;
    if (*p == 0) break;
    if (*p == '"') out[n++] = '\\';
    out[n++] = *p;
  }
  out[n++] = '"';
  return n;
}

// The arguments of the process from /proc, joined into one line; empty when
// they cannot be read.
char* BuildCommandLine() {
  char* raw = nullptr;
  size_t used = 0, capacity = 0;
  int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    for (;;) {
      if (used + 4096 > capacity) {
        capacity = capacity * 2 + 4096;
        char* grown = static_cast<char*>(realloc(raw, capacity + 1));
        if (grown == nullptr) break;
        raw = grown;
      }
      ssize_t n = read(fd, raw + used, capacity - used);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      used += static_cast<size_t>(n);
    }
    close(fd);
  }
  // Each byte becomes at most two, plus quotes and blanks around each argument.
  char* line = static_cast<char*>(malloc(used * 2 + used * 3 + 1));
  char* ansi = nullptr;
  if (line != nullptr) {
    size_t n = 0;
    for (size_t start = 0; start < used;) {
      const char* arg = raw + start;
      size_t length = strnlen(arg, used - start);
      if (start + length >= used) break;  // an unterminated last piece
      if (n > 0) line[n++] = ' ';
      n += AppendArgument(line + n, arg);
      start += length + 1;
    }
    line[n] = 0;
    ansi = static_cast<char*>(malloc(n + 1));
    if (ansi != nullptr && !posix::Utf8ToAnsi(line, ansi, static_cast<int>(n + 1))) ansi[0] = 0;
  }
  free(line);
  free(raw);
  return ansi;
}

}  // namespace

const char* CommandLine() {
  static char* line = BuildCommandLine();
  return line != nullptr ? line : "";
}

uint32_t ModuleFileName(char* out, uint32_t size) {
  if (size == 0) {
    SetLastErrorCode(kErrorInsufficientBuffer);
    return 0;
  }
  char native[posix::kNativePath];
  ssize_t n = readlink("/proc/self/exe", native, sizeof(native) - 1);
  if (n < 0) {
    posix::SetErrorFromErrno(errno);
    return 0;
  }
  native[n] = 0;
  char ansi[posix::kNativePath];
  if (!posix::NameFromNativeA(native, ansi, sizeof(ansi))) return 0;
  uint32_t length = static_cast<uint32_t>(strlen(ansi));
  if (length >= size) {  // cut and terminated, as Windows does since Vista
    memcpy(out, ansi, size - 1);
    out[size - 1] = 0;
    SetLastErrorCode(kErrorInsufficientBuffer);
    return size;
  }
  memcpy(out, ansi, length + 1);
  return length;
}

uint32_t TickCount() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
}

void SleepMs(uint32_t ms) {
  struct timespec wait;
  wait.tv_sec = ms / 1000;
  wait.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

void EndProcess(uint32_t code) {
  fflush(nullptr);
  _exit(static_cast<int>(code));
}

uint32_t QueryNtMajorVersion() { return 10; }  // this system stands for an NT-class one

}  // namespace plat
