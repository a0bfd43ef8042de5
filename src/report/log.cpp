/*
 * Formats log lines into fixed stack buffers and hands them to the installed front end. Error
 * lines are counted in g_run.messageCount, and every line marks the panel as used for the log.
 * ReportError goes through LogError but puts back the system's last-error value afterwards.
 * Progress turns 64-bit counts into a percentage before the front end sees it. BreakCheck turns a
 * requested abort into UserBreak once a short grace period has passed.
 */
#include "report/log.h"

#include <cstdarg>

#include "platform/platform.h"
#include "report/errors.h"
#include "report/frontend.h"
#include "report/run_state.h"
#include "report/texts.h"
#include "res/string_ids.h"
#include "util/text_format.h"

namespace {

constexpr size_t kLineSize = 1024;
constexpr size_t kReportSize = 4096;
constexpr uint32_t kBreakCheckGraceMs = 100;

void LogErrorLine(const char* text) {
  AppendLogLine(true, text);
  ++g_run.messageCount;
}

}  // namespace

void PumpMessages() { CurrentFrontend().PumpMessages(); }

void AppendLogLine(bool isError, const char* text) {
  // The front end still sees whether this is the first line: that one turns
  // the text panel into the log.
  CurrentFrontend().AppendLogLine(isError, text);
  g_run.panelUsedForLog = true;
}

void LogMessage(const char* format, ...) {
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  VFormatText(line, sizeof(line), format, args);
  va_end(args);
  AppendLogLine(false, line);
}

void LogText(const char* text) { AppendLogLine(false, text); }

void LogError(const char* format, ...) {
  if (format == nullptr) {
    ++g_run.messageCount;
    return;
  }
  if (format[0] == '\0') return;
  char line[kLineSize];
  va_list args;
  va_start(args, format);
  VFormatText(line, sizeof(line), format, args);
  va_end(args);
  LogErrorLine(line);
}

void ReportError(const char* format, ...) {
  if (g_run.abortState != kAbortNone || format == nullptr || format[0] == '\0') return;
  // Read before any formatting or logging, so the value restored below is the one the caller saw.
  uint32_t lastError = plat::LastError();
  char text[kReportSize];
  va_list args;
  va_start(args, format);
  VFormatText(text, sizeof(text), format, args);
  va_end(args);
  LogError("%s", text);
  if (lastError != 0) plat::SetLastErrorCode(lastError);
}

bool ReportFile(const char* name, bool skipped) {
  LogMessage(LoadText(skipped ? kMsgSkipping : kMsgExtracting), name);
  PumpMessages();
  // The abort state is read after the pump, so a request made while that event was handled is
  // already seen here.
  return g_run.abortState == kAbortNone;
}

uint32_t Percent(uint32_t done, uint32_t total) {
  // Large counts are shifted by 8 so that done * 100 stays within 32 bits; for example, 2,000,000
  // of 8,000,000 becomes 7812 of 31250, which gives 24.
  if (done > 1000000) {
    done >>= 8;
    total >>= 8;
  }
  if (total == 0) return 0;
  if (done > total) return 100;
  return done * 100 / total;
}

void ShowProgress(uint64_t total, uint64_t done) {
  // Counts past 4 GiB are scaled down first: their low halves alone would
  // make the bar jump back and forth.
  while (total > 0xFFFFFFFFu) {
    total >>= 1;
    done >>= 1;
  }
  CurrentFrontend().SetProgress(Percent(static_cast<uint32_t>(done), static_cast<uint32_t>(total)));
  PumpMessages();
}

void BreakCheck() {
  static bool started = false;
  static uint32_t startTick = 0;
  if (!started) {
    started = true;
    startTick = plat::TickCount();
  }
  // The clock starts at the first call. Unsigned subtraction stays right across a tick-counter
  // wrap, and within the grace period neither the abort nor the pump is acted on.
  if (plat::TickCount() - startTick <= kBreakCheckGraceMs) return;
  if (g_run.abortState != kAbortNone) UserBreak();
  PumpMessages();
}
