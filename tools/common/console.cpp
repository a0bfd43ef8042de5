/*
 * Wraps the standard streams for the command-line tools: UTF-8 console output on Windows, checks
 * for whether standard input and standard error are terminals, and reading one line that can hide
 * what is typed. ReadLine flushes prompts waiting on standard error before it blocks. With echo
 * off, an EchoOff object lives only around the read, so the terminal mode is put back even when
 * input ends.
 */
#include "common/console.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace console {

void Init() {
#if defined(_WIN32)
  SetConsoleOutputCP(CP_UTF8);
#endif
}

bool StdinIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

bool StderrIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

namespace {

// Hides typed characters for the lifetime of the object.
class EchoOff {
 public:
  EchoOff() {
#if defined(_WIN32)
    handle_ = GetStdHandle(STD_INPUT_HANDLE);
    // active_ is true only when the old mode was read and the new one applied, so the destructor
    // restores only what it changed.
    active_ = GetConsoleMode(handle_, &mode_) && SetConsoleMode(handle_, mode_ & ~ENABLE_ECHO_INPUT);
#else
    active_ = tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (active_) {
      termios quiet = saved_;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      // TCSAFLUSH also discards input typed before the prompt, so it is not taken as part of the
      // hidden line.
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
#endif
  }
  ~EchoOff() {
    if (!active_) return;
#if defined(_WIN32)
    SetConsoleMode(handle_, mode_);
#else
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
#endif
    // The user's Enter was not echoed, so the line is ended here to keep the next output off the
    // prompt's line.
    std::fputc('\n', stderr);
  }

 private:
  bool active_ = false;
#if defined(_WIN32)
  HANDLE handle_;
  DWORD mode_ = 0;
#else
  termios saved_{};
#endif
};

}  // namespace

bool ReadLine(char* out, size_t size, bool echo) {
  std::fflush(stderr);
  bool ok;
  if (echo) {
    ok = std::fgets(out, static_cast<int>(size), stdin) != nullptr;
  } else {
    EchoOff hidden;
    ok = std::fgets(out, static_cast<int>(size), stdin) != nullptr;
  }
  if (!ok) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  // strcspn gives the index of the first CR or LF, or the length when there is none (a line cut
  // short by size). The terminator goes there, so "abc\r\n" becomes "abc".
  out[std::strcspn(out, "\r\n")] = '\0';
  return true;
}

}  // namespace console
