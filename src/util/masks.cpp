#include "util/masks.h"

#include "platform/platform.h"
#include "util/charset.h"
#include "util/compare.h"
#include "util/paths.h"

namespace {

bool HasFolderPart(const char* mask) {
  return FileNamePart(mask) != mask;
}

// Whether the characters at m and n (one or two bytes each) are equal.
bool SameCharacter(const char* m, const char* n, bool pathSeparatorsEqual) {
  const size_t mLength = static_cast<size_t>(NextChar(m) - m);
  const size_t nLength = static_cast<size_t>(NextChar(n) - n);
  if (mLength != nLength) return false;
  if (mLength == 2) return m[0] == n[0] && m[1] == n[1];
  const unsigned char a = static_cast<unsigned char>(*m);
  const unsigned char b = static_cast<unsigned char>(*n);
  if (pathSeparatorsEqual && IsPathSeparator(a) && IsPathSeparator(b)) return true;
  return plat::UpperAnsiChar(a) == plat::UpperAnsiChar(b);
}

// Wildcard match by characters. One remembered "*" suffices: on a mismatch
// the last "*" takes one more character and matching resumes after it, so
// the work stays within mask length times name length.
bool WildcardMatch(const char* mask, const char* name, bool wholePath) {
  const char* starMask = nullptr;  // just after the last "*" seen
  const char* starName = nullptr;  // where that "*" stopped taking characters
  const char* m = mask;
  const char* n = name;
  while (*n != 0) {
    const bool separator = IsPathSeparator(static_cast<unsigned char>(*n));
    if (*m == '*') {
      starMask = ++m;
      starName = n;
    } else if (*m == '?' && !(wholePath && separator)) {
      m = NextChar(m);
      n = NextChar(n);
    } else if (*m != 0 && *m != '*' && *m != '?' && SameCharacter(m, n, wholePath)) {
      m = NextChar(m);
      n = NextChar(n);
    } else if (starMask != nullptr &&
               !(wholePath && IsPathSeparator(static_cast<unsigned char>(*starName)))) {
      starName = NextChar(starName);
      m = starMask;
      n = starName;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  return *m == 0;
}

}  // namespace

bool HasReservedPrefix(const char* nameComponent) {
  return CompareNoCaseN(nameComponent, kReservedPrefix, kReservedPrefixLength) == 0;
}

bool MatchesName(const char* mask, const char* name) {
  if (HasReservedPrefix(FileNamePart(name))) return false;
  if (HasFolderPart(mask)) return WildcardMatch(mask, name, true);
  return WildcardMatch(FileNamePart(mask), FileNamePart(name), false);
}
