// The terminal as the command-line tools see it.
#pragma once

#include <cstddef>

namespace console {

// Called once at start: on Windows the console is switched to UTF-8 output.
void Init();
bool StdinIsTerminal();
bool StderrIsTerminal();
// Reads one line from standard input without its line end; false at end of
// input. With echo off the typed characters are not shown (passwords).
bool ReadLine(char* out, size_t size, bool echo);

}  // namespace console
