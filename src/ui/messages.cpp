#include "ui/messages.h"

#include <cstring>

#include "archive/disk_file.h"
#include "platform/platform.h"
#include "ui/message_block.h"
#include "util/paths.h"

namespace {

constexpr uint32_t kSearchChunk = 8192;
// Consecutive chunks overlap by this much, so that a marker across a chunk
// boundary is seen whole in the next chunk.
constexpr uint32_t kSearchOverlap = 16;
constexpr int kMaxSearchChunks = 64;
static_assert(kMaxSearchChunks * (kSearchChunk - kSearchOverlap) == kLastMarkerStart,
              "the in-memory search reaches as far as the chunked one");
// Room after the block that the unescaping never needs but old readers of
// the table may assume.
constexpr size_t kBlockSlack = 1024;

constexpr int kFromStart = 0;  // seek origin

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

// A name without a folder names a file in the module's folder.
void ResolveModulePath(const char* path, char* out, size_t outSize) {
  out[0] = 0;
  if (FileNamePart(path) != path) {
    size_t length = strlen(path);
    if (length >= outSize) return;
    memcpy(out, path, length + 1);
    return;
  }
  char module[kMaxPath];
  uint32_t moduleLength = plat::ModuleFileName(module, sizeof(module));
  if (moduleLength == 0 || moduleLength >= sizeof(module)) return;
  size_t folder = static_cast<size_t>(FileNamePart(module) - module);
  size_t name = strlen(path);
  if (folder + name >= outSize) return;
  memcpy(out, module, folder);
  memcpy(out + folder, path, name + 1);
}

int64_t SearchMarker(DiskFile* file) {
  uint8_t chunk[kSearchChunk];
  for (int round = 0; round < kMaxSearchChunks; ++round) {
    int64_t position = file->Tell();
    int got = file->Read(chunk, sizeof(chunk));
    if (got < static_cast<int>(kSearchOverlap)) return -1;
    for (int j = 0; j <= got - static_cast<int>(kSearchOverlap); ++j) {
      if (IsMessagesMarkerAt(chunk + j)) return position + j;
      // The archive comes after any block: its marker ends the search.
      if (IsArchiveMarkerHeadAt(chunk + j)) return -1;
    }
    file->Seek(position + got - kSearchOverlap, kFromStart);
  }
  return -1;
}

bool OpenForSearch(const char* modulePath, DiskFile* file) {
  char path[kMaxPath];
  ResolveModulePath(modulePath, path, sizeof(path));
  return path[0] != 0 && file->Open(path, nullptr, false, true);
}

void ReadMessagesBlock(const char* modulePath) {
  DiskFile file;
  if (!OpenForSearch(modulePath, &file)) return;
  int64_t start = SearchMarker(&file);
  if (start < 0) return;
  file.Seek(start, kFromStart);
  uint8_t* block = static_cast<uint8_t*>(plat::HeapAllocate(kMaxMessagesBlock + kBlockSlack));
  if (block == nullptr) return;
  int got = file.Read(block, kMaxMessagesBlock);
  if (got < 0) got = 0;
  g_messages.length = UnescapeMessages(block, static_cast<size_t>(got));
  g_messages.text = reinterpret_cast<char*>(block);
}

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

void LoadMessages(const char* modulePath) {
  FreeMessages();
  ReadMessagesBlock(modulePath);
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

int64_t FindMessagesBlock(const char* path) {
  DiskFile file;
  if (!OpenForSearch(path, &file)) return -1;
  return SearchMarker(&file);
}
