/*
 * Returns string-table texts from a ring of eight static buffers, one taken per call in turn by
 * g_nextTextBuffer, so no text is ever allocated.
 */
#include "ui/texts.h"

#include "platform/platform.h"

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
  // A failed load gives an empty string rather than leaving the buffer undefined.
  if (plat::LoadStringResource(id, buffer, kTextSize) <= 0) buffer[0] = '\0';
  return buffer;
}
