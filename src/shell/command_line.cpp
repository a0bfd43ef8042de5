/*
 * Copies the tail that follows the program name, cut to kMaxPath - 1 characters. Scans that tail
 * for a silent switch outside double quotes.
 */
#include "shell/command_line.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A switch start is followed by "s" and then the end of the text or a blank.
bool IsSilentSwitchAt(const char* p) {
  return (p[1] == 's' || p[1] == 'S') && (p[2] == '\0' || IsBlank(p[2]));
}

}  // namespace

void ParseCommandLine(const char* commandLine, CommandLineInfo* out) {
  out->passThroughArgs[0] = '\0';
  out->silent = false;

  const char* nameEnd = commandLine;
  if (*commandLine == '"') {
    nameEnd = std::strchr(commandLine + 1, '"');
    if (nameEnd == nullptr) return;  // unterminated program name: nothing to pass on
  }
  const char* tail = nameEnd;
  while (*tail != '\0' && !IsBlank(*tail) && *tail != '/') ++tail;
  if (*tail == '\0') return;

  size_t length = std::strlen(tail);
  if (length > kMaxPath - 1) length = kMaxPath - 1;
  std::memcpy(out->passThroughArgs, tail, length);
  out->passThroughArgs[length] = '\0';

  const char* args = out->passThroughArgs;
  bool insideQuotes = false;
  bool metNonBlank = false;
  for (const char* p = args; *p != '\0'; ++p) {
    if (!IsBlank(*p)) metNonBlank = true;
    if (*p == '"') {
      insideQuotes = !insideQuotes;
      continue;
    }
    if (insideQuotes) continue;
    // A '/' starts a switch anywhere, but '-' only at the start or after a blank, so "a-s" is not
    // a switch.
    bool switchStart = *p == '/' || (*p == '-' && (p == args || IsBlank(p[-1])));
    if (switchStart && IsSilentSwitchAt(p)) {
      out->silent = true;
      break;
    }
  }
  if (!metNonBlank) out->passThroughArgs[0] = '\0';
}
