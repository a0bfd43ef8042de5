// The registry of a process without one: string values kept in memory for
// the life of the process. Key paths and value names are found without
// regard to (ASCII) case, as the registry finds them.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "platform/posix/support.h"

namespace plat {

namespace {

struct StoredValue {
  StoredValue* next;
  RegistryRoot root;
  char* key;
  char* name;
  char* data;
};

StoredValue* g_values = nullptr;

char* CopyText(const char* text) {
  size_t length = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(length));
  if (copy != nullptr) memcpy(copy, text, length);
  return copy;
}

// Backslashes at either end of a key path do not change the key.
bool SameKey(const char* a, const char* b) {
  while (*a == '\\') a++;
  while (*b == '\\') b++;
  size_t la = strlen(a), lb = strlen(b);
  while (la > 0 && a[la - 1] == '\\') la--;
  while (lb > 0 && b[lb - 1] == '\\') lb--;
  return la == lb && strncasecmp(a, b, la) == 0;
}

StoredValue** Find(RegistryRoot root, const char* key, const char* name) {
  for (StoredValue** v = &g_values; *v != nullptr; v = &(*v)->next) {
    if ((*v)->root == root && SameKey((*v)->key, key) && strcasecmp((*v)->name, name) == 0) {
      return v;
    }
  }
  return nullptr;
}

}  // namespace

bool RegistryReadString(RegistryRoot root, const char* key, const char* value, char* out,
                        uint32_t size) {
  StoredValue** found = Find(root, key, value);
  if (found == nullptr) {
    SetLastErrorCode(kErrorFileNotFound);
    return false;
  }
  size_t length = strlen((*found)->data);
  if (length >= size) {
    SetLastErrorCode(234);  // ERROR_MORE_DATA
    return false;
  }
  memcpy(out, (*found)->data, length + 1);
  return true;
}

bool RegistryWriteString(RegistryRoot root, const char* key, const char* value, const char* data) {
  char* copy = CopyText(data);
  if (copy == nullptr) {
    SetLastErrorCode(kErrorNotEnoughMemory);
    return false;
  }
  StoredValue** found = Find(root, key, value);
  if (found != nullptr) {
    free((*found)->data);
    (*found)->data = copy;
    return true;
  }
  StoredValue* v = static_cast<StoredValue*>(malloc(sizeof(StoredValue)));
  char* keyCopy = CopyText(key);
  char* nameCopy = CopyText(value);
  if (v == nullptr || keyCopy == nullptr || nameCopy == nullptr) {
    free(v);
    free(keyCopy);
    free(nameCopy);
    free(copy);
    SetLastErrorCode(kErrorNotEnoughMemory);
    return false;
  }
  *v = StoredValue{g_values, root, keyCopy, nameCopy, copy};
  g_values = v;
  return true;
}

bool RegistryDeleteValue(RegistryRoot root, const char* key, const char* value) {
  StoredValue** found = Find(root, key, value);
  if (found == nullptr) {
    SetLastErrorCode(kErrorFileNotFound);
    return false;
  }
  StoredValue* v = *found;
  *found = v->next;
  free(v->key);
  free(v->name);
  free(v->data);
  free(v);
  return true;
}

}  // namespace plat
