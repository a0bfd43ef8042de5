#include "ui/messages.h"

#include <cstring>

#include "archive/disk_file.h"
#include "platform/platform.h"
#include "report/translation.h"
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
  size_t length = UnescapeMessages(block, static_cast<size_t>(got));
  InstallMessages(reinterpret_cast<char*>(block), length);
}

}  // namespace

void LoadMessages(const char* modulePath) {
  FreeMessages();
  ReadMessagesBlock(modulePath);
}

int64_t FindMessagesBlock(const char* path) {
  DiskFile file;
  if (!OpenForSearch(path, &file)) return -1;
  return SearchMarker(&file);
}
