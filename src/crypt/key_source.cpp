/*
 * Supplies the password for a run: ObtainPassword uses the held password, else the answer typed
 * earlier in the process, and asks the user only when both are empty.
 */
#include "crypt/key_source.h"

#include <cstring>

#include "report/prompts.h"

namespace {

// The password typed once in a run, handed to every later request.
char g_cachedPassword[kMaxPassword];

}  // namespace

void Password::Set(const char* text) {
  Wipe();
  if (text == nullptr) return;
  size_t length = strnlen(text, sizeof(text_) - 1);
  std::memcpy(text_, text, length);
  text_[length] = '\0';
}

bool KeySource::ObtainPassword(PasswordPurpose purpose, const char* name) {
  if (!password.IsEmpty()) return true;
  // The answer is kept for later entries even if it proves wrong.
  if (g_cachedPassword[0] == '\0') AskPassword(purpose, name, g_cachedPassword, kMaxPassword);
  password.Set(g_cachedPassword);
  return !password.IsEmpty();
}

void WipeCachedPassword() { WipeSecret(g_cachedPassword, sizeof(g_cachedPassword)); }
