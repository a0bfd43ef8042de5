// Character sets: lead-byte table, code-page conversions, byte order, DBCS
// walkers and wide-string routines.
#include "util/charset.h"

#include <cstring>

#include "platform/platform.h"

LeadByteTable g_leadBytes = {};

void InitLeadByteTable() {
  // Every entry is filled even on a single-byte code page, where all are false.
  g_leadBytes.dbcsMode = plat::AnsiMaxCharSize() > 1;
  for (int c = 0; c < 256; ++c) {
    g_leadBytes.isLead[c] = plat::IsAnsiLeadByte(static_cast<unsigned char>(c));
  }
}

void SetLeadByteTable(const bool isLead[256], bool dbcsMode) {
  for (int c = 0; c < 256; ++c) g_leadBytes.isLead[c] = isLead[c];
  g_leadBytes.dbcsMode = dbcsMode;
}

// ---- Code-page conversions ----------------------------------------------------------

// The system leaves a buffer that was too small unterminated; callers get an
// empty text instead, never a cut or unterminated one.
bool WideToAnsi(const wchar16* wide, char* out, int outSize) {
  if (plat::WideToMultiByte(plat::kCodePageAnsi, wide, -1, out, outSize) != 0) return true;
  if (outSize > 0) out[0] = 0;
  return false;
}

bool AnsiToWide(const char* text, wchar16* out, int outCapacity) {
  if (plat::MultiByteToWide(plat::kCodePageAnsi, text, -1, out, outCapacity) != 0) return true;
  if (outCapacity > 0) out[0] = 0;
  return false;
}

void OemToAnsi(const char* text, char* out) {
  plat::OemToAnsiBytes(text, out, static_cast<uint32_t>(std::strlen(text) + 1));
}

const char* OemToAnsiStatic(const char* text) {
  static char buffer[kMaxPath];
  // Longer texts are cut to the buffer rather than written past it.
  size_t length = std::strlen(text);
  if (length > sizeof(buffer) - 1) length = sizeof(buffer) - 1;
  plat::OemToAnsiBytes(text, buffer, static_cast<uint32_t>(length));
  buffer[length] = 0;
  return buffer;
}

void AnsiToOem(const char* text, char* out) {
  plat::AnsiToOemBytes(text, out, static_cast<uint32_t>(std::strlen(text) + 1));
}

void OemToAnsiBuffer(char* buffer, uint32_t length) {
  plat::OemToAnsiBytes(buffer, buffer, length);
}

unsigned char UpperOemChar(unsigned char c) {
  char value = static_cast<char>(c);
  plat::OemToAnsiBytes(&value, &value, 1);
  value = static_cast<char>(plat::UpperAnsiChar(static_cast<unsigned char>(value)));
  plat::AnsiToOemBytes(&value, &value, 1);
  return static_cast<unsigned char>(value);
}

// ---- Byte order ---------------------------------------------------------------------

void WideToBytesLE(const wchar16* wide, uint8_t* out, size_t capacityUnits) {
  for (size_t i = 0; i < capacityUnits; ++i) {
    out[2 * i] = static_cast<uint8_t>(wide[i] & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(wide[i] >> 8);
    if (wide[i] == 0) break;
  }
}

void BytesLEToWide(const uint8_t* bytes, wchar16* out, size_t countUnits) {
  for (size_t i = 0; i < countUnits; ++i) {
    out[i] = static_cast<wchar16>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (out[i] == 0) break;
  }
}

// ---- DBCS-aware walkers ---------------------------------------------------------------

const char* NextChar(const char* p) {
  // A lead byte right before the terminator (a cut or damaged text) is taken
  // alone, so that no walker ever steps over the end.
  if (g_leadBytes.dbcsMode && g_leadBytes.isLead[static_cast<unsigned char>(*p)] && p[1] != 0) {
    return p + 2;
  }
  return p + 1;
}

char* NextChar(char* p) {
  return const_cast<char*>(NextChar(static_cast<const char*>(p)));
}

const char* FindCharDbcs(const char* text, char c) {
  for (const char* p = text;; p = NextChar(p)) {
    if (*p == c) return p;
    if (*p == 0) return nullptr;
  }
}

const char* FindLastCharDbcs(const char* text, char c) {
  const char* found = nullptr;
  for (const char* p = text;; p = NextChar(p)) {
    if (*p == c) found = p;
    if (*p == 0) return found;
  }
}

// ---- Wide strings -------------------------------------------------------------------

size_t WideLength(const wchar16* s) {
  size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

void WideCopy(wchar16* out, const wchar16* s) {
  while ((*out++ = *s++) != 0) {
  }
}

void WideCopyN(wchar16* out, const wchar16* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    out[i] = s[i];
    if (s[i] == 0) break;
  }
}

void WideAppend(wchar16* out, const wchar16* s) {
  WideCopy(out + WideLength(out), s);
}

const wchar16* WideFind(const wchar16* s, wchar16 c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

const wchar16* WideFindLast(const wchar16* s, wchar16 c) {
  const wchar16* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (*s == 0) return found;
  }
}

const wchar16* WideFindAny(const wchar16* s, const wchar16* set) {
  for (; *s != 0; ++s) {
    if (WideFind(set, *s) != nullptr) return s;
  }
  return nullptr;
}

uint32_t WideParseDigits(const wchar16* s) {
  uint32_t value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + (*s - '0');
  return value;
}

int WideCompare(const wchar16* a, const wchar16* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}
