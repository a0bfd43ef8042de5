// Search patterns matched as FindFirstFile matches them.
//
// The pattern is first read the way the Windows search turns it into its DOS
// form: a "*" followed by "." matches up to the last dot of the name only
// (DOS star), every "?" matches one character but nothing at a dot or at the
// end (DOS question mark), and a "." followed by "*", "?" or the end matches
// the dot or the end of the name (DOS dot). The match itself runs over the set
// of name positions that the pattern read so far can reach, so no pattern
// costs more than its length times the name's.
#include <string.h>

#include "platform/posix/support.h"

namespace plat {
namespace posix {

namespace {

// Upper case for the letters of the Latin, Greek and Cyrillic blocks, which is
// where names that differ only in case come from in practice.
wchar16 FoldCase(wchar16 c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return c & ~1u;
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? c : c - 1;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

size_t Length(const wchar16* s) {
  size_t n = 0;
  while (s[n] != 0) n++;
  return n;
}

}  // namespace

bool MatchesSearchPattern(const wchar16* name, const wchar16* pattern) {
  size_t n = Length(name);
  if (n >= kMaxPath) return false;
  size_t lastDot = n;
  for (size_t i = 0; i < n; i++) {
    if (name[i] == '.') lastDot = i;
  }
  bool reach[kMaxPath + 1];
  bool next[kMaxPath + 1];
  memset(reach, 0, (n + 1) * sizeof(bool));
  reach[0] = true;

  for (const wchar16* p = pattern; *p != 0; p++) {
    memset(next, 0, (n + 1) * sizeof(bool));
    bool any = false;
    wchar16 following = p[1];
    for (size_t i = 0; i <= n; i++) {
      if (!reach[i]) continue;
      any = true;
      if (*p == '*') {
        // DOS star stops at the last dot; a plain star runs to the end.
        size_t limit = (following == '.' && lastDot < n) ? (i < lastDot ? lastDot : i) : n;
        for (size_t j = i; j <= limit; j++) next[j] = true;
      } else if (*p == '?') {
        if (i < n && name[i] != '.') next[i + 1] = true;
        if (i == n || name[i] == '.') next[i] = true;
      } else if (*p == '.' && (following == '*' || following == '?' || following == 0)) {
        if (i < n && name[i] == '.') next[i + 1] = true;
        if (i == n) next[i] = true;
      } else if (i < n && FoldCase(name[i]) == FoldCase(*p)) {
        next[i + 1] = true;
      }
    }
    if (!any) return false;
    memcpy(reach, next, (n + 1) * sizeof(bool));
  }
  return reach[n];
}

}  // namespace posix
}  // namespace plat
