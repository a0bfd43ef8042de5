#include "report/texts.h"

#include <cstring>

#include "platform/platform.h"
#include "report/format_conversions.h"
#include "report/message_keys.h"
#include "report/translation.h"

namespace {

constexpr int kTextBuffers = 8;
constexpr int kTextSize = 256;

char g_textBuffers[kTextBuffers][kTextSize];
int g_nextTextBuffer = 0;

}  // namespace

const char* LoadText(uint32_t id) {
  char* buffer = g_textBuffers[g_nextTextBuffer];
  g_nextTextBuffer = (g_nextTextBuffer + 1) % kTextBuffers;
  buffer[0] = '\0';
  if (plat::LoadStringResource(id, buffer, kTextSize) <= 0) buffer[0] = '\0';
  if (buffer[0] == '\0') return buffer;
  // Any string-table text may be used as a format with the English text's
  // arguments: a translation that takes other arguments could read what was
  // never passed, so the English text stays in its place.
  char translated[kTextSize];
  Translate(buffer, translated, sizeof(translated), nullptr, kKindString);
  if (SameConversions(buffer, translated)) memcpy(buffer, translated, strlen(translated) + 1);
  return buffer;
}
