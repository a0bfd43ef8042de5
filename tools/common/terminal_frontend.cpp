/*
 * Implements the tools' Frontend on a terminal. Log lines go to standard output (errors to
 * standard error), a one-line progress bar is drawn on standard error, and questions are asked
 * there and answered through console::ReadLine. The constructor installs the object as the
 * frontend and the destructor clears the bar and uninstalls it. shownPercent_ is the shared state:
 * -1 means no bar is on screen, and most other output calls ClearProgress first so it does not
 * start on the bar's line. Without the interactive option each question returns its fixed answer
 * at once.
 */
#include "common/terminal_frontend.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/console.h"
#include "platform/platform.h"
#include "report/texts.h"
#include "res/string_ids.h"
#include "util/fs.h"
#include "util/time_record.h"

namespace {

constexpr int kBarWidth = 40;

// Splits the packed DOS date and time into fields and prints them as "YYYY-MM-DD hh:mm:ss".
void FormatDosTime(uint32_t dosTime, char* out, size_t size) {
  TimeRecord t{};
  DosTimeToRecord(&t, dosTime);
  std::snprintf(out, size, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
}

// Leading spaces are skipped and the letter lowered, so " Yes" and "y" both give 'y'. An empty
// answer gives '\0', which matches no choice.
char FirstLetter(const char* answer) {
  while (*answer == ' ') ++answer;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(*answer)));
}

}  // namespace

void AnsiToTerminal(const char* text, char* out, size_t outSize) {
  static wchar16 wide[4096];
  int units = plat::MultiByteToWide(plat::kCodePageAnsi, text, -1, wide, 4096);
  // If either conversion fails, the text is copied unconverted, cut to outSize.
  if (units <= 0 ||
      plat::WideToMultiByte(plat::kCodePageUtf8, wide, -1, out, static_cast<int>(outSize)) <= 0) {
    std::snprintf(out, outSize, "%s", text);
  }
}

TerminalFrontend::TerminalFrontend(const TerminalOptions& options) : options_(options) {
  InstallFrontend(this);
}

TerminalFrontend::~TerminalFrontend() {
  ClearProgress();
  InstallFrontend(nullptr);
}

void TerminalFrontend::ClearProgress() {
  if (shownPercent_ < 0) return;
  // Blanks 48 columns, which covers the 47 a bar takes: '[', 40 cells, "] ", three digits and '%'.
  // The closing carriage return lets the next text start at the line's beginning.
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 8, "");
  std::fflush(stderr);
  shownPercent_ = -1;
}

void TerminalFrontend::AppendLogLine(bool isError, const char* text) {
  // Quiet mode drops only ordinary lines; errors are written regardless.
  if (!isError && options_.quiet) return;
  ClearProgress();
  static char line[8192];
  AnsiToTerminal(text, line, sizeof(line));
  std::FILE* stream = isError ? stderr : stdout;
  std::fprintf(stream, "%s\n", line);
  std::fflush(stream);
}

void TerminalFrontend::SetProgress(unsigned percent) {
  // Redrawing the same percent is skipped. shownPercent_ starts at -1, so the first call with a
  // bar enabled always draws.
  if (!options_.progressBar || static_cast<int>(percent) == shownPercent_) return;
  // Pending standard output is flushed first so log lines reach the terminal before the bar is
  // drawn.
  std::fflush(stdout);
  // Integer division rounds down: 57% gives 57*40/100 = 22 filled cells, 99% gives 39, and only
  // 100% fills all 40.
  int filled = static_cast<int>(percent) * kBarWidth / 100;
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3u%%", bar, percent);
  std::fflush(stderr);
  shownPercent_ = static_cast<int>(percent);
}

void TerminalFrontend::ShowStatus(const char* text) { AppendLogLine(false, text); }

bool TerminalFrontend::AskRetryWrite(const char* text, const char* caption) {
  if (!options_.interactive) return false;
  ClearProgress();
  std::fprintf(stderr, "%s: %s\n[R]etry or [C]ancel? ", caption, text);
  char answer[64];
  // Only an answer whose first letter is r (after spaces, any case) retries; end of input or
  // anything else cancels.
  return console::ReadLine(answer, sizeof(answer), true) && FirstLetter(answer) == 'r';
}

int TerminalFrontend::AskPasswordDialog(const char* name, char* out, int outSize) {
  // With no room even for the terminator nothing can be written, so -1 is returned before out is
  // touched.
  if (outSize <= 0) return -1;
  out[0] = '\0';
  if (options_.password != nullptr) {
    std::snprintf(out, static_cast<size_t>(outSize), "%s", options_.password);
    return 1;
  }
  if (!options_.interactive) return 1;  // as OK on an empty field
  ClearProgress();
  // Three output bytes per path byte leave room for the UTF-8 form of the name.
  char shown[kMaxPath * 3];
  AnsiToTerminal(name, shown, sizeof(shown));
  std::fprintf(stderr, "Enter password for the encrypted file:\n%s\nPassword: ", shown);
  // Read with echo off so the password is not shown; 0 is returned only when input has ended.
  if (!console::ReadLine(out, static_cast<size_t>(outSize), false)) return 0;  // end of input: Cancel
  return 1;
}

bool TerminalFrontend::AskNextVolumeDialog(char* name) {
  if (!options_.interactive) return false;
  ClearProgress();
  std::fprintf(stderr,
               "You need to have the following volume to continue extraction:\n%s\n"
               "Press Enter to try again, type another name, or type q to break extraction: ",
               name);
  char answer[kMaxPath];
  if (!console::ReadLine(answer, sizeof(answer), true)) return false;
  // Only a lone q or Q stops. Other text becomes the new volume name, and an empty line keeps name
  // for another try.
  if (std::strcmp(answer, "q") == 0 || std::strcmp(answer, "Q") == 0) return false;
  // name is expected to hold kMaxPath bytes, the same as answer.
  if (answer[0] != '\0') std::snprintf(name, kMaxPath, "%s", answer);
  return true;
}

ReplaceAnswer TerminalFrontend::AskReplaceDialog(const char* name, uint32_t newSize,
                                                 uint32_t newDosTime) {
  if (!options_.interactive) return kReplaceNo;
  ClearProgress();
  char shown[kMaxPath * 3];
  AnsiToTerminal(name, shown, sizeof(shown));
  std::fprintf(stderr, "The following file already exists\n  %s\n", shown);
  FoundEntry existing;
  // The existing file's size and time are shown only when it can be found; the new file's facts
  // are printed either way.
  if (FindOne(name, nullptr, &existing)) {
    char when[32];
    FormatDosTime(existing.dosTime, when, sizeof(when));
    std::fprintf(stderr, "Would you like to replace the existing file\n");
    if (existing.isDirectory) {
      std::fprintf(stderr, "  %s %s\n", LoadText(kMsgModifiedOn), when);
    } else {
      std::fprintf(stderr, "  %lld %s, %s %s\n", static_cast<long long>(existing.size),
                   LoadText(kMsgBytes), LoadText(kMsgModifiedOn), when);
    }
  }
  char when[32];
  FormatDosTime(newDosTime, when, sizeof(when));
  std::fprintf(stderr, "with this one ?\n  %u %s, %s %s\n", newSize, LoadText(kMsgBytes),
               LoadText(kMsgModifiedOn), when);
  // The prompt repeats for any answer that is not one of the six letters; only end of input leaves
  // the loop without a choice, as Cancel.
  for (;;) {
    std::fprintf(stderr, "[Y]es, Yes to [A]ll, [R]ename, [N]o, No to a[L]l, [C]ancel? ");
    char answer[64];
    if (!console::ReadLine(answer, sizeof(answer), true)) return kReplaceCancel;
    switch (FirstLetter(answer)) {
      case 'y': return kReplaceYes;
      case 'a': return kReplaceYesToAll;
      case 'r': return kReplaceRename;
      case 'n': return kReplaceNo;
      case 'l': return kReplaceNoToAll;
      case 'c': return kReplaceCancel;
      default: break;
    }
  }
}

bool TerminalFrontend::AskRenameDialog(char* name) {
  if (!options_.interactive) return false;
  std::fprintf(stderr, "Rename file\n  %s\nto: ", name);
  char answer[kMaxPath];
  // An empty line or end of input refuses the rename and leaves name unchanged.
  if (!console::ReadLine(answer, sizeof(answer), true) || answer[0] == '\0') return false;
  std::snprintf(name, kMaxPath, "%s", answer);
  return true;
}

void TerminalFrontend::FatalStop() {
  ClearProgress();
  // Clears the bar and writes out pending standard output before the tool stops.
  std::fflush(stdout);
}
