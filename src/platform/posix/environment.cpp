// Environment variables in the ANSI code page of the interface: values are
// kept in the environment as UTF-8, so that programs started later read them
// as the system's own text. Names are found without regard to case, as on
// Windows, preferring an exact match.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "platform/posix/support.h"

extern char** environ;

namespace plat {

namespace {

constexpr uint32_t kErrorEnvVarNotFound = 203;

// The "NAME=value" entry for a UTF-8 name, or null.
const char* FindEntry(const char* name, size_t nameLength) {
  const char* caseless = nullptr;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) {
    const char* e = *entry;
    // Only after the names compared equal is e known to be long enough.
    if (strncasecmp(e, name, nameLength) != 0 || e[nameLength] != '=') continue;
    if (strncmp(e, name, nameLength) == 0) return e;
    if (caseless == nullptr) caseless = e;
  }
  return caseless;
}

// The value of an ANSI name, converted to ANSI, in memory the caller frees;
// null when the variable does not exist or memory is short.
char* LookUpAnsi(const char* name, size_t nameLength) {
  char nativeName[posix::kNativePath];
  char ansiName[kMaxPath];
  if (nameLength == 0 || nameLength >= sizeof(ansiName)) return nullptr;
  memcpy(ansiName, name, nameLength);
  ansiName[nameLength] = 0;
  if (strchr(ansiName, '=') != nullptr ||
      !posix::AnsiToUtf8(ansiName, nativeName, sizeof(nativeName))) {
    return nullptr;
  }
  const char* entry = FindEntry(nativeName, strlen(nativeName));
  if (entry == nullptr) {
    SetLastErrorCode(kErrorEnvVarNotFound);
    return nullptr;
  }
  const char* value = entry + strlen(nativeName) + 1;
  size_t size = strlen(value) + 1;  // UTF-8 never gets longer as ANSI
  char* ansi = static_cast<char*>(malloc(size));
  if (ansi == nullptr) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return nullptr;
  }
  if (!posix::Utf8ToAnsi(value, ansi, static_cast<int>(size))) {
    free(ansi);
    return nullptr;
  }
  return ansi;
}

}  // namespace

uint32_t GetEnvVar(const char* name, char* out, uint32_t size) {
  char* value = LookUpAnsi(name, strlen(name));
  if (value == nullptr) return 0;
  uint32_t length = static_cast<uint32_t>(strlen(value));
  if (length >= size) {
    free(value);
    return length + 1;
  }
  memcpy(out, value, length + 1);
  free(value);
  return length;
}

bool SetEnvVar(const char* name, const char* value) {
  char nativeName[posix::kNativePath];
  if (name[0] == 0 || strchr(name, '=') != nullptr ||
      !posix::AnsiToUtf8(name, nativeName, sizeof(nativeName))) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  // An existing variable keeps the spelling of its name.
  size_t nameLength = strlen(nativeName);
  const char* existing = FindEntry(nativeName, nameLength);
  if (existing != nullptr) memcpy(nativeName, existing, nameLength);

  if (value == nullptr) {
    unsetenv(nativeName);
    return true;
  }
  size_t size = strlen(value) * 3 + 1;  // an ANSI byte takes at most 3 UTF-8 bytes
  char* nativeValue = static_cast<char*>(malloc(size));
  if (nativeValue == nullptr) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return false;
  }
  bool ok = posix::AnsiToUtf8(value, nativeValue, static_cast<int>(size)) &&
            setenv(nativeName, nativeValue, 1) == 0;
  free(nativeValue);
  if (!ok) SetLastErrorCode(kErrorNotEnoughMemory);
  return ok;
}

uint32_t ExpandEnvVars(const char* source, char* out, uint32_t size) {
  size_t length = 0;  // of the whole result, which may not fit
  auto append = [&](const char* text, size_t count) {
    if (length < size) {
      size_t room = size - length;
      memcpy(out + length, text, count < room ? count : room);
    }
    length += count;
  };
  const char* p = source;
  while (*p != 0) {
    if (*p != '%') {
      const char* end = strchr(p, '%');
      size_t count = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
      append(p, count);
      p += count;
      continue;
    }
    const char* close = strchr(p + 1, '%');
    if (close == nullptr) {  // an unfinished reference stays as it is
      append(p, strlen(p));
      break;
    }
    char* value = LookUpAnsi(p + 1, static_cast<size_t>(close - p - 1));
    if (value != nullptr) {
      append(value, strlen(value));
      free(value);
    } else {  // unknown names stay with both percent signs
      append(p, static_cast<size_t>(close - p + 1));
    }
    p = close + 1;
  }
  if (size > 0) out[length < size ? length : size - 1] = 0;
  return static_cast<uint32_t>(length + 1);
}

}  // namespace plat
