// Matching tag names without regard to case. Tag names are ASCII, so only
// ASCII letters fold; a code page's own case rules could fold other bytes
// into them.
#pragma once

inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// prefix is in lower case. Stops at the first difference, so text is never
// read past its terminator.
inline bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix != 0; ++text, ++prefix) {
    if (AsciiLower(*text) != *prefix) return false;
  }
  return true;
}

// The first place in text that starts with what (in lower case), or null.
inline const char* FindNoCase(const char* text, const char* what) {
  for (; *text != 0; ++text) {
    if (StartsWithNoCase(text, what)) return text;
  }
  return nullptr;
}
