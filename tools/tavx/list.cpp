/*
 * Prints one line per archive entry, reading the headers in order through ArchiveFile. A line
 * starts with its sizes, ratio, time, attributes, method and CRC-32. Each security or stream sub
 * block gets its own line, tied to the file listed before it. The comment comes first and a line
 * of totals comes last. The exit code is whatever opening and reading the archive recorded in
 * g_errors.
 */
#include "tavx/list.h"

#include "tavx/open_archive.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "common/terminal_frontend.h"
#include "extract/comment.h"
#include "extract/ntfs_data.h"
#include "platform/platform.h"
#include "report/errors.h"

namespace {

// The entry's name for the terminal: its Unicode form when there is one,
// else the OEM name.
void DisplayName(const FileBlock& header, char* out, size_t size) {
  // The static buffer holds the OEM name widened when the header has no Unicode name. Either form
  // is then turned into UTF-8, and the raw OEM bytes are the fallback.
  static wchar16 wide[kMaxPath];
  const wchar16* source = header.nameWide;
  if (source[0] == 0) {
    if (plat::MultiByteToWide(plat::kCodePageOem, header.name, -1, wide, kMaxPath) <= 0) wide[0] = 0;
    source = wide;
  }
  if (plat::WideToMultiByte(plat::kCodePageUtf8, source, -1, out, static_cast<int>(size)) <= 0) {
    std::snprintf(out, size, "%s", header.name);
  }
}

void FormatAttributes(const ArchiveFile& archive, char* out) {
  const FileBlock& h = archive.fileHeader;
  uint32_t a = h.attributes;
  // Attribute bits from host systems at or past kHostFirstReplaced are not used. Such an entry
  // shows only D for a folder or A for a file.
  if (h.hostSystem >= tav::kHostFirstReplaced) {
    a = archive.IsDirectory() ? plat::kAttrDirectory : plat::kAttrArchive;
  }
  out[0] = (a & plat::kAttrDirectory) ? 'D' : '.';
  out[1] = (a & plat::kAttrReadOnly) ? 'R' : '.';
  out[2] = (a & plat::kAttrHidden) ? 'H' : '.';
  out[3] = (a & plat::kAttrSystem) ? 'S' : '.';
  out[4] = (a & plat::kAttrArchive) ? 'A' : '.';
  out[5] = '\0';
}

// At most five letters and the terminator are written, so the callers' 8-byte buffers suffice. An
// entry with no flag shows "-".
void FormatFlags(const ArchiveFile& archive, char* out) {
  uint16_t f = archive.fileHeader.start.flags;
  int n = 0;
  if (archive.IsDirectory()) out[n++] = 'D';
  if (f & tav::kFileEncrypted) out[n++] = 'E';
  if (f & tav::kFileSolid) out[n++] = 'S';
  if (f & tav::kFileContinuedFromPrev) out[n++] = '<';
  if (f & tav::kFileContinuesInNext) out[n++] = '>';
  if (n == 0) out[n++] = '-';
  out[n] = '\0';
}

void FormatMethod(const FileBlock& h, char* out, size_t size) {
  if (h.method == tav::kMethodStored) {
    std::snprintf(out, size, "stored/%u", h.version);
  } else if (h.method > tav::kMethodStored && h.method <= tav::kMethodBest) {
    // Packed methods are numbered from 1 above kMethodStored. For example, kMethodStored + 3 with
    // version 20 prints "m3/20". Anything outside the range prints as "?" with two hex digits.
    std::snprintf(out, size, "m%d/%u", h.method - tav::kMethodStored, h.version);
  } else {
    std::snprintf(out, size, "?%02x/%u", h.method, h.version);
  }
}

// The packed size is a whole percent of the unpacked size. For example, 250 of 1000 gives 25, and
// data that grew in packing gives more than 100. An empty entry shows 0.
unsigned Ratio(uint64_t packed, uint64_t unpacked) {
  if (unpacked == 0) return 0;
  return static_cast<unsigned>(packed * 100 / unpacked);
}

// The NTFS data stored with the file listed last, in the name column after
// that file's name: ":stream" or "(access list)".
void PrintNtfsData(const ArchiveFile& archive, const char* host) {
  const FileBlock& h = archive.subHeader;
  const bool security = std::strcmp(h.name, tav::kSubSecurity) == 0;
  // Only security and stream sub blocks are listed. A sub block with any other name is passed over
  // without a line.
  if (!security && std::strcmp(h.name, tav::kSubStream) != 0) return;
  char what[kMaxPath * 3] = "(access list)";
  if (!security) {
    wchar16 stream[kMaxPath];
    if (!TakeStreamName(h.data.Data(), h.data.Count(), stream) ||
        plat::WideToMultiByte(plat::kCodePageUtf8, stream, -1, what, sizeof(what)) <= 0) {
      std::snprintf(what, sizeof(what), ":(a stream name refused)");
    }
  }
  char method[16];
  FormatMethod(h, method, sizeof(method));
  // The time and attribute columns stay blank and the method column holds the sub block's method.
  // The flags column holds the sub block's name. The stream name follows the file's name directly,
  // while the access list follows after a space.
  std::printf("%12" PRIu64 " %12" PRIu64 " %4u%%  %-19s  %-5s  %-9s  %08" PRIx32 "  %-5s  %s%s%s\n",
              h.unpackedSize, h.packedSize, Ratio(h.packedSize, h.unpackedSize), "", "", method,
              h.dataCrc, h.name, host, security ? " " : "", what);
}

void PrintComment(ArchiveFile& archive) {
  GrowArray<uint8_t> text;
  if (!ReadArchiveComment(archive, &text)) return;
  // The terminator makes the comment a C string for AnsiToTerminal. The 1 MiB static buffer is its
  // terminal form.
  text.Push(0);
  static char shown[1 << 20];
  AnsiToTerminal(reinterpret_cast<const char*>(text.Data()), shown, sizeof(shown));
  std::printf("Comment:\n%s\n\n", shown);
}

}  // namespace

int ListArchive(const char* archiveName) {
  ArchiveFile archive;
  if (!OpenArchiveOrSay(archive, archiveName)) return g_errors.exitCode;
  std::printf("Archive: %s", archiveName);
  // The offset is nonzero when the archive does not start at the file's first byte, as when it is
  // appended to an installer module.
  if (archive.startOffset != 0) std::printf(" (archive at offset %" PRId64 ")", archive.startOffset);
  std::printf("%s%s\n\n", archive.solid ? ", solid" : "", archive.volume ? ", volume" : "");
  PrintComment(archive);

  std::printf("%12s %12s %5s  %-19s  %-5s  %-9s  %-8s  %-5s  %s\n", "Size", "Packed", "Ratio",
              "Modified", "Attr", "Method", "CRC-32", "Flags", "Name");
  uint64_t files = 0, folders = 0, totalSize = 0, totalPacked = 0;
  // lastName keeps the display name of the file listed last. A sub block can name its file only
  // through it. A sub block met before any file finds it empty and is not shown.
  char lastName[kMaxPath * 3] = "";
  while (archive.ReadNextHeader() > 0) {
    if (archive.currentBlockType == tav::kBlockEnd) break;
    if (archive.currentBlockType == tav::kBlockFile) {
      const FileBlock& h = archive.fileHeader;
      char* name = lastName;
      char attributes[8], flags[8], method[16];
      DisplayName(h, name, sizeof(lastName));
      FormatAttributes(archive, attributes);
      FormatFlags(archive, flags);
      FormatMethod(h, method, sizeof(method));
      const TimeRecord& t = h.modificationTime;
      std::printf("%12" PRIu64 " %12" PRIu64 " %4u%%  %04u-%02u-%02u %02u:%02u:%02u  %-5s  %-9s  %08" PRIx32
                  "  %-5s  %s\n",
                  h.unpackedSize, h.packedSize, Ratio(h.packedSize, h.unpackedSize), t.year,
                  t.month, t.day, t.hour, t.minute, t.second, attributes, method, h.dataCrc, flags,
                  name);
      if (archive.IsDirectory()) {
        ++folders;
      } else {
        ++files;
        totalSize += h.unpackedSize;
        totalPacked += h.packedSize;
      }
    } else if (archive.currentBlockType == tav::kBlockSub && lastName[0] != '\0') {
      // The sub block belongs to the file listed last, whose name is still in lastName.
      PrintNtfsData(archive, lastName);
    }
    // Each header, whatever its type, is passed over to the next block. Stopping happens only at
    // the end block or when ReadNextHeader returns 0 or less.
    archive.SkipToNextBlock();
  }
  // The size totals and the ratio count files only. Folders are counted but add no bytes.
  std::printf("%12" PRIu64 " %12" PRIu64 " %4u%%  %" PRIu64 " files, %" PRIu64 " folders\n",
              totalSize, totalPacked, Ratio(totalPacked, totalSize), files, folders);
  return g_errors.exitCode;
}
