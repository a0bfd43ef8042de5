// The packed data of the golden archives' entries, read with ArchiveFile, and
// the expected contents from the manifest: conformance data for the decoders.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive/block_format.h"

namespace golden {

inline std::string Dir() {
  const char* env = getenv("TAV_GOLDEN_DIR");
  return env != nullptr && *env ? env : TAV_GOLDEN_DIR;
}

struct PackedEntry {
  std::string name;    // as stored (OEM, backslashes)
  std::string packed;  // the entry's packed bytes
  int version = 0;     // needed to extract
  uint8_t method = 0;
  bool solid = false;
  uint64_t unpackedSize = 0;
  uint32_t dataCrc = 0;
};

// The packed data follows the entry's header and ends at the next block.
inline std::string PackedBytes(ArchiveFile& archive, uint64_t packedSize) {
  std::string bytes(static_cast<size_t>(packedSize), '\0');
  int64_t keep = archive.Tell();
  archive.Seek(archive.nextBlockPosition - static_cast<int64_t>(packedSize), 0);
  int got = bytes.empty() ? 0 : archive.Read(&bytes[0], static_cast<uint32_t>(bytes.size()));
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  archive.Seek(keep, 0);
  return bytes;
}

inline PackedEntry EntryOf(ArchiveFile& archive, const FileBlock& h) {
  PackedEntry e;
  e.name = h.name;
  e.packed = PackedBytes(archive, h.packedSize);
  e.version = h.version;
  e.method = h.method;
  e.solid = (h.start.flags & tav::kFileSolid) != 0;
  e.unpackedSize = h.unpackedSize;
  e.dataCrc = h.dataCrc;
  return e;
}

// Every file entry (stored ones too: they sit between packed entries of a
// solid archive without touching the decoder's state), in archive order.
inline std::vector<PackedEntry> Entries(const std::string& file) {
  std::vector<PackedEntry> out;
  ArchiveFile archive;
  std::string path = Dir() + "/" + file;
  if (!archive.OpenArchive(path.c_str(), nullptr)) return out;
  while (archive.ReadNextHeader() != 0 && archive.currentBlockType != tav::kBlockEnd) {
    if (archive.currentBlockType == tav::kBlockFile && !archive.IsDirectory()) {
      out.push_back(EntryOf(archive, archive.fileHeader));
    }
    archive.SkipToNextBlock();
  }
  return out;
}

// The archive comment's sub-block, when there is one.
inline bool Comment(const std::string& file, PackedEntry* out) {
  ArchiveFile archive;
  std::string path = Dir() + "/" + file;
  if (!archive.OpenArchive(path.c_str(), nullptr)) return false;
  archive.Seek(archive.startOffset + static_cast<int64_t>(tav::kMarkerSize) +
                   archive.mainHeader.start.headerSize,
               0);
  if (archive.FindSubBlock(tav::kSubComment) == 0) return false;
  *out = EntryOf(archive, archive.subHeader);
  return true;
}

}  // namespace golden
