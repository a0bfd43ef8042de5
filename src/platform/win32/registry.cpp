// String values in the registry.
#include "platform/win32/support.h"

namespace plat {

namespace {

// Every root other than kCurrentUser maps to HKEY_LOCAL_MACHINE.
HKEY RootKey(RegistryRoot root) {
  return root == RegistryRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// Registry calls return their error code instead of setting the last error, so Failed stores it
// where the callers' error reporting looks.
bool Failed(LONG result) {
  if (result == ERROR_SUCCESS) return false;
  SetLastErrorCode(static_cast<uint32_t>(result));
  return true;
}

}  // namespace

// Reads a REG_SZ or REG_EXPAND_SZ value into out, which holds size bytes, and always leaves it
// terminated on success; expandable text comes back unexpanded.
bool RegistryReadString(RegistryRoot root, const char* key, const char* value, char* out,
                        uint32_t size) {
  if (size == 0) {
    SetLastErrorCode(kErrorInvalidParameter);
    return false;
  }
  HKEY handle;
  if (Failed(RegOpenKeyExA(RootKey(root), key, 0, KEY_QUERY_VALUE, &handle))) return false;
  DWORD type = 0;
  // bytes goes in as the buffer size and comes back as the count written; a value larger than the
  // buffer fails here with ERROR_MORE_DATA.
  DWORD bytes = size;
  LONG result = RegQueryValueExA(handle, value, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes);
  RegCloseKey(handle);
  if (Failed(result)) return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    SetLastErrorCode(ERROR_INVALID_DATA);
    return false;
  }
  // A value may be stored without its terminator (any program can write
  // one); it is ended here, inside the buffer, or refused when no room is left.
  if (bytes == 0 || out[bytes - 1] != 0) {
    // With size 8, an unterminated 5-byte value gets out[5] = 0, but an unterminated 8-byte value
    // has no room left and is refused.
    if (bytes >= size) {
      SetLastErrorCode(ERROR_MORE_DATA);
      return false;
    }
    out[bytes] = 0;
  }
  return true;
}

// Creates the key if it is missing, then stores data as REG_SZ.
bool RegistryWriteString(RegistryRoot root, const char* key, const char* value, const char* data) {
  HKEY handle;
  if (Failed(RegCreateKeyExA(RootKey(root), key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                             nullptr))) {
    return false;
  }
  // The length counts the terminator, so "abc" is stored as 4 bytes.
  LONG result = RegSetValueExA(handle, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                               static_cast<DWORD>(lstrlenA(data) + 1));
  RegCloseKey(handle);
  return !Failed(result);
}

bool RegistryDeleteValue(RegistryRoot root, const char* key, const char* value) {
  HKEY handle;
  if (Failed(RegOpenKeyExA(RootKey(root), key, 0, KEY_SET_VALUE, &handle))) return false;
  LONG result = RegDeleteValueA(handle, value);
  RegCloseKey(handle);
  return !Failed(result);
}

}  // namespace plat
