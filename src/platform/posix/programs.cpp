// Starting programs and waiting for them. A started program gets its
// parameters split into arguments by the rules a Windows program's start-up
// code applies to its command line (blanks separate outside double quotes,
// backslashes escape a quote), so no shell ever reads them. There is no
// document association: any verb fails, and so does a file that cannot be
// executed. As on Windows, a bare name is looked for in the current folder
// before the path, and a missing name is tried with ".exe" after it. There
// are no windows, so nothing waits for input idle and no
// window message is pending.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/support.h"

namespace plat {

namespace {

constexpr uint32_t kErrorNoAssociation = 1155;
constexpr long kPollNs = 5 * 1000 * 1000;

// Splits text (modified in place into the argument texts) and stores up to
// capacity - 1 pointers in args, null-terminated.
void SplitParameters(char* text, char** args, size_t capacity) {
  size_t count = 0;
  char* in = text;
  char* out = text;
  for (;;) {
    while (*in == ' ' || *in == '\t') in++;
    if (*in == 0 || count + 1 >= capacity) break;
    args[count++] = out;
    bool quoted = false;
    while (*in != 0 && (quoted || (*in != ' ' && *in != '\t'))) {
      if (*in == '\\') {
        size_t backslashes = 0;
        while (*in == '\\') {
          backslashes++;
          in++;
        }
        if (*in == '"') {
          for (size_t i = 0; i < backslashes / 2; i++) *out++ = '\\';
          if (backslashes % 2 == 1) *out++ = *in++;  // an escaped quote
        } else {
          for (size_t i = 0; i < backslashes; i++) *out++ = '\\';
        }
        continue;
      }
      if (*in == '"') {
        if (quoted && in[1] == '"') {  // "" inside quotes: one quote
          *out++ = '"';
          in += 2;
          continue;
        }
        quoted = !quoted;
        in++;
        continue;
      }
      *out++ = *in++;
    }
    // out never passes in, so the terminator lands at most on the separator
    // just read and no text still to be read is overwritten.
    const bool atEnd = *in == 0;
    *out++ = 0;
    if (atEnd) break;
    in++;
  }
  args[count] = nullptr;
}

}  // namespace

bool StartProgram(const char* file, const char* parameters, const char* verb, bool systemUi,
                  ProcessHandle* process) {
  (void)systemUi;  // there is no system error box here
  *process = kNoProcess;
  if (verb != nullptr) {
    SetLastErrorCode(kErrorNoAssociation);
    return false;
  }
  char native[posix::kNativePath + 2];
  if (!posix::NativeNameA(file, native + 2, posix::kNativePath)) return false;
  if (access(native + 2, F_OK) != 0 && strlen(native + 2) + 5 <= posix::kNativePath) {
    char withExe[posix::kNativePath + 4];
    snprintf(withExe, sizeof(withExe), "%s.exe", native + 2);
    if (access(withExe, F_OK) == 0) memcpy(native + 2, withExe, strlen(withExe) + 1);
  }
  const char* program = native + 2;
  bool searchPath = strchr(program, '/') == nullptr;
  if (searchPath && access(program, F_OK) == 0) {
    native[0] = '.';
    native[1] = '/';
    program = native;
    searchPath = false;
  }
  const char* params = parameters != nullptr ? parameters : "";
  const size_t paramsSize = strlen(params) * 3 + 1;
  char* text = static_cast<char*>(malloc(paramsSize));
  const size_t capacity = strlen(params) / 2 + 3;
  char** args = static_cast<char**>(malloc(capacity * sizeof(char*)));
  if (text == nullptr || args == nullptr ||
      !posix::AnsiToUtf8(params, text, static_cast<int>(paramsSize))) {
    free(text);
    free(args);
    if (text == nullptr || args == nullptr) SetLastErrorCode(kErrorNotEnoughMemory);
    return false;
  }
  args[0] = const_cast<char*>(program);
  SplitParameters(text, args + 1, capacity - 1);

  // The child reports a failed exec through a pipe that closes on success.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    posix::SetErrorFromErrno(errno);
    free(text);
    free(args);
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    if (searchPath) {
      execvp(program, args);
    } else {
      execv(program, args);
    }
    int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof(error));
    (void)ignored;
    _exit(127);
  }
  int forkError = errno;
  free(text);
  free(args);
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    posix::SetErrorFromErrno(forkError);
    return false;
  }
  int execError = 0;
  ssize_t got;
  do {
    got = read(report[0], &execError, sizeof(execError));
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof(execError))) {
    waitpid(pid, nullptr, 0);
    posix::SetErrorFromErrno(execError);
    return false;
  }
  *process = static_cast<ProcessHandle>(pid);
  return true;
}

void WaitProgramIdle(ProcessHandle, uint32_t) {}

bool WaitProgramEnd(ProcessHandle process, uint32_t ms) {
  if (process == kNoProcess) return true;
  const pid_t pid = static_cast<pid_t>(process);
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;  // ended, or not ours to wait for
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t elapsedMs = (now.tv_sec - start.tv_sec) * 1000 +
                              (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsedMs >= static_cast<int64_t>(ms)) return false;
    struct timespec pause = {0, kPollNs};
    nanosleep(&pause, nullptr);
  }
}

void CloseProgram(ProcessHandle process) {
  // Closing does not end the program; one that has ended is reaped here, one
  // still running is left to the system.
  if (process != kNoProcess) waitpid(static_cast<pid_t>(process), nullptr, WNOHANG);
}

void DiscardWindowMessage() {}

}  // namespace plat
