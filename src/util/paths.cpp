// Path and name operations on narrow and wide strings.
#include "util/paths.h"

#include <cstring>

#include "util/charset.h"
#include "util/compare.h"

namespace {

bool IsLeadByteHere(const char* p) {
  return g_leadBytes.dbcsMode && g_leadBytes.isLead[static_cast<unsigned char>(*p)];
}

// The six characters no file name may hold.
bool IsInvalidNameChar(unsigned char c) {
  return c == '?' || c == '*' || c == '<' || c == '>' || c == '|' || c == '"';
}

uint32_t ParseDigits(const char* s) {
  uint32_t value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + static_cast<uint32_t>(*s - '0');
  return value;
}

template <typename Char>
size_t TextLength(const Char* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

template <typename Char>
const Char* FindUnit(const Char* s, Char c) {
  for (; *s != 0; ++s) {
    if (*s == c) return s;
  }
  return nullptr;
}

// The length of a run of dots at s that forms a whole path component, that
// is, one followed by a separator; 0 when there is none such.
template <typename Char>
size_t DotComponentLength(const Char* s) {
  size_t dots = 0;
  while (s[dots] == '.') ++dots;
  return IsPathSeparator(s[dots]) ? dots : 0;
}

// Where the part of an archived name begins that can only name something
// below the destination folder. Works on bytes or UTF-16 units alike: every
// character that matters here is ASCII, and in DBCS mode a trail byte taken
// for a separator only makes more of the name go.
template <typename Char>
const Char* SafePathStart(const Char* name) {
  // Everything up to the last parent-folder step goes. A component of three
  // or more dots counts as one too: the 95/98 family reads "..." as two steps
  // up, so "a\...\x" would otherwise leave the destination there.
  const Char* start = name;
  for (const Char* p = name; *p != 0; ++p) {
    if (!IsPathSeparator(*p)) continue;
    const size_t dots = DotComponentLength(p + 1);
    if (dots >= 2) start = p + 1 + dots + 1;
  }

  // Then drive, server and share prefixes and leading runs of separators and
  // dots, as long as any of them is left at the start.
  const Char* p = start;
  while (*p != 0) {
    const Char* roundStart = p;
    if (p[1] == ':') p += 2;
    if (p[0] == '\\' && p[1] == '\\') {
      const Char* serverEnd = FindUnit(p + 2, Char('\\'));
      const Char* shareEnd = serverEnd != nullptr ? FindUnit(serverEnd + 1, Char('\\')) : nullptr;
      if (shareEnd != nullptr) p = shareEnd + 1;
    }
    // A run of dots only is a name ("...") unless a separator ends it.
    const Char* lastSeparator = nullptr;
    for (const Char* q = p; *q == '.' || IsPathSeparator(*q); ++q) {
      if (IsPathSeparator(*q)) lastSeparator = q;
    }
    if (lastSeparator != nullptr) p = lastSeparator + 1;
    if (p == roundStart) break;
  }
  if (p[0] == '.' && p[1] == '.' && p[2] == 0) p += 2;
  return p;
}

// Copies the safe part through a temporary, so out may overlap name.
template <typename Char>
void CopySafePart(const Char* safe, Char* out) {
  Char temp[kMaxPath];
  size_t length = TextLength(safe);
  if (length > kMaxPath - 1) length = kMaxPath - 1;
  std::memcpy(temp, safe, length * sizeof(Char));
  temp[length] = 0;
  std::memcpy(out, temp, (length + 1) * sizeof(Char));
}

}  // namespace

bool IsPathSeparator(int c) {
  return c == '\\' || c == '/';
}

void AddTrailingBackslash(char* path) {
  // Looking at the last character rather than the last byte keeps a trail
  // byte 0x5C of a two-byte character from passing for a backslash.
  const size_t length = std::strlen(path);
  if (length > 0 && *LastCharacter(path) == '\\') return;
  if (length + 1 >= static_cast<size_t>(kMaxPath)) return;  // no room: left as it is
  path[length] = '\\';
  path[length + 1] = 0;
}

const char* FileNamePart(const char* path) {
  const char* name = nullptr;
  for (const char* p = path; *p != 0; p = NextChar(p)) {
    if (IsPathSeparator(static_cast<unsigned char>(*p))) name = p + 1;
  }
  if (name != nullptr) return name;
  if (path[0] != 0 && !IsLeadByteHere(path) && path[1] == ':') return path + 2;
  return path;
}

char* FileNamePart(char* path) {
  return const_cast<char*>(FileNamePart(static_cast<const char*>(path)));
}

const wchar16* FileNamePartW(const wchar16* path) {
  const size_t length = TextLength(path);
  for (size_t i = length; i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return path + i;
  }
  if (length > 0 && path[1] == ':') return path + 2;
  return path;
}

wchar16* FileNamePartW(wchar16* path) {
  return const_cast<wchar16*>(FileNamePartW(static_cast<const wchar16*>(path)));
}

const char* GetExtension(const char* path) {
  return FindLastCharDbcs(FileNamePart(path), '.');
}

char* GetExtension(char* path) {
  return const_cast<char*>(GetExtension(static_cast<const char*>(path)));
}

bool HasExtension(const char* path, const char* extension) {
  const char* dot = GetExtension(path);
  return dot != nullptr && CompareNoCase(dot + 1, extension) == 0;
}

bool HasWildcards(const char* path, const wchar16* wide) {
  if (wide != nullptr && wide[0] != 0) return WideFindAny(wide, u"*?") != nullptr;
  return path != nullptr && std::strpbrk(path, "*?") != nullptr;
}

void GetFolderPart(const char* path, char* out) {
  size_t length = static_cast<size_t>(FileNamePart(path) - path);
  if (length > kMaxPath - 1) length = kMaxPath - 1;
  std::memmove(out, path, length);
  out[length] = 0;
}

void RemoveNamePart(char* path) {
  char* name = FileNamePart(path);
  const size_t offset = static_cast<size_t>(name - path);
  // A lone backslash or a drive root keeps its separator ("\", "C:\"); a
  // name without any separator leaves nothing.
  if (offset <= 1 || (path[1] == ':' && offset <= 3)) {
    *name = 0;
  } else {
    name[-1] = 0;
  }
}

const char* LastCharacter(const char* path) {
  const char* last = path;
  for (const char* p = path; *p != 0; p = NextChar(p)) last = p;
  return last;
}

bool IsDriveLetterPath(const char* path) {
  const unsigned char c = static_cast<unsigned char>(path[0]);
  if (c == 0) return false;
  const unsigned char upper = (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 0x20) : c;
  return upper >= 'A' && upper <= 'Z' && path[1] == ':';
}

void PathRoot(const char* path, char* out) {
  out[0] = 0;
  if (IsDriveLetterPath(path)) {
    out[0] = path[0];
    out[1] = ':';
    out[2] = '\\';
    out[3] = 0;
    return;
  }
  if (path[0] != '\\' || path[1] != '\\') return;
  // By characters, so that a server or share name in a two-byte code page
  // does not end at a trail byte 0x5C.
  const char* serverEnd = FindCharDbcs(path + 2, '\\');
  if (serverEnd == nullptr) return;
  const char* shareEnd = FindCharDbcs(serverEnd + 1, '\\');
  size_t length =
      shareEnd != nullptr ? static_cast<size_t>(shareEnd - path) + 1 : std::strlen(path);
  if (length > kMaxPath - 1) length = kMaxPath - 1;
  std::memmove(out, path, length);
  out[length] = 0;
}

const char* MakeSafePath(const char* name, char* out) {
  const char* safe = SafePathStart(name);
  if (out != nullptr) CopySafePart(safe, out);
  return safe;
}

const wchar16* MakeSafePathW(const wchar16* name, wchar16* out) {
  const wchar16* safe = SafePathStart(name);
  if (out != nullptr) CopySafePart(safe, out);
  return safe;
}

bool IsCreatableName(const char* name) {
  if (name[0] == 0) return false;
  // A ":" past a drive letter would name a stream, not a file.
  if (name[1] != 0 && std::strchr(name + 2, ':') != nullptr) return false;
  for (const char* p = name; *p != 0; p = NextChar(p)) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || IsInvalidNameChar(c)) return false;
  }
  return true;
}

void ReplaceInvalidChars(char* name, bool full) {
  for (char* p = name; *p != 0;) {
    char* next = NextChar(p);
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool invalid = full ? (c < 0x20 || IsInvalidNameChar(c)) : (c == '?' || c == '*');
    if (invalid) *p = '_';
    p = next;
  }
  if (name[0] == 0 || name[1] == 0) return;
  for (char* p = name + 2; *p != 0; ++p) {
    if (*p == ':') *p = '_';
  }
}

char* SlashesToBackslashes(char* source, char* out, size_t outSize) {
  char* text = source;
  if (out != nullptr && out != source) {
    const size_t length = std::strlen(source);
    if (length + 1 > outSize) {
      if (outSize > 0) out[0] = 0;
      return out;
    }
    std::memcpy(out, source, length + 1);
    text = out;
  }
  for (char* p = text; *p != 0; p = NextChar(p)) {
    if (*p == '/') *p = '\\';
  }
  return text;
}

uint32_t GetVersionNumber(char* name, wchar16* wide, bool cut) {
  uint32_t number = 0;
  char* semicolon = const_cast<char*>(FindLastCharDbcs(name, ';'));
  if (semicolon != nullptr) {
    number = ParseDigits(semicolon + 1);
    if (cut) *semicolon = 0;
  }
  if (wide != nullptr) {
    wchar16* wideSemicolon = const_cast<wchar16*>(WideFindLast(wide, u';'));
    if (wideSemicolon != nullptr) {
      if (number == 0) number = WideParseDigits(wideSemicolon + 1);
      if (cut) *wideSemicolon = 0;
    }
  }
  return number;
}
