#include "report/translation.h"

#include <cstring>

#include "platform/platform.h"
#include "report/message_keys.h"

namespace {

constexpr size_t kScaleBufferSize = 512;
// Percentages past this are taken as this: the scaling multiplies pixel sizes
// by them in 32-bit arithmetic, which must not overflow.
constexpr int kMaxPercent = 10000;

struct MessageTable {
  char* text = nullptr;
  size_t length = 0;
  bool rightToLeft = false;
};

MessageTable g_messages;

// The run of decimal digits at the start of text; none gives 0.
int LeadingNumber(const char* text) {
  int value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text++ - '0');
    if (value > kMaxPercent) value = kMaxPercent;
  }
  return value;
}

void DetectLayout() {
  char layout[8];
  Translate("LTR", layout, sizeof(layout), "LTR", kKindDialog);
  g_messages.rightToLeft = strcmp(layout, "RTL") == 0;
}

}  // namespace

void InstallMessages(char* text, size_t length) {
  FreeMessages();
  g_messages.text = text;
  g_messages.length = text != nullptr ? length : 0;
  DetectLayout();
}

void FreeMessages() {
  plat::HeapRelease(g_messages.text);
  g_messages = MessageTable();
}

bool HasMessages() { return g_messages.text != nullptr; }

void Translate(const char* text, char* out, size_t outSize, const char* context, char kind) {
  if (outSize == 0) return;
  if (g_messages.text != nullptr) {
    char key[9];
    FormatMessageKey(MessageKey(kind, context, text), key);
    // The value goes into out only after the key is made, so that text and
    // out may be one buffer.
    if (FindMessageValue(g_messages.text, key, out, outSize)) return;
  }
  if (out == text) return;
  size_t length = strlen(text);
  if (length > outSize - 1) length = outSize - 1;
  memmove(out, text, length);
  out[length] = 0;
}

DialogScale GetDialogScale(const char* dialogName) {
  char value[kScaleBufferSize];
  Translate("", value, sizeof(value), dialogName, kKindDialog);
  DialogScale scale;
  const char* star = strchr(value, '*');
  if (star != nullptr) {
    scale.x = LeadingNumber(value);
    scale.y = LeadingNumber(star + 1);
  }
  scale.scaled = scale.x != 100 || scale.y != 100;
  return scale;
}

bool MessagesRightToLeft() { return g_messages.rightToLeft; }
