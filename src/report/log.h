// The message log, the progress report and the abort check.
//
// Lines go to the installed Frontend; the counting and the rules of what is
// shown when live here, so that every front end behaves the same.
#pragma once

#include "util/types.h"

// Dispatches at most one pending window message.
void PumpMessages();
// Appends one line; the first line turns the text panel into the log.
void AppendLogLine(bool isError, const char* text);
// A normal line from a format (at most 1023 characters).
void LogMessage(const char* format, ...);
// A normal line, taken literally.
void LogText(const char* text);
// An error line, counted in messageCount. A null format only counts; an
// empty one does nothing.
void LogError(const char* format, ...);
// LogError for error paths: nothing once an abort was requested or when the
// format is empty; keeps the system's last-error value.
void ReportError(const char* format, ...);
// "Extracting %s" or "Skipping %s"; false once an abort was requested.
bool ReportFile(const char* name, bool skipped);
// Progress of the archive read so far.
void ShowProgress(uint64_t total, uint64_t done);
uint32_t Percent(uint32_t done, uint32_t total);
// After the first 100 ms of the process: ends the run with the user-break
// exit when an abort was requested, and dispatches one message.
void BreakCheck();
