#include "archive/comment.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "shell/errors.h"
#include "ui/log.h"
#include "util/charset.h"
#include "util/crc32.h"

using namespace tav;

namespace {

constexpr uint32_t kCopyChunk = 65536;

// Stored payloads within one volume and without encryption are read here
// straight from the archive. Packed, encrypted and split payloads need the
// data channel with its decryption, volume switch and the Decompressor;
// until that path exists they are not readable (false, nothing recorded).
bool IsReadableDirectly(const FileBlock& sub) {
  return sub.method == kMethodStored &&
         !(sub.start.flags & (kFileEncrypted | kFileContinuesInNext | kFileContinuedFromPrev));
}

// Copies up to size stored bytes from the archive's current position to the
// memory or the file; returns the CRC-32 register over what was delivered
// and the delivered count in *delivered.
uint32_t CopyStoredPayload(ArchiveFile& archive, uint64_t size, uint8_t* memory,
                           DiskFile* output, uint64_t* delivered) {
  GrowArray<uint8_t> chunk(output != nullptr ? kCopyChunk : 0);
  uint32_t crc = kCrcInit;
  uint64_t done = 0;
  while (done < size) {
    uint32_t n = size - done < kCopyChunk ? static_cast<uint32_t>(size - done) : kCopyChunk;
    uint8_t* target = output != nullptr ? chunk.Data() : memory + done;
    int got = archive.Read(target, n);
    if (got <= 0) break;
    if (output != nullptr) output->Write(target, static_cast<uint32_t>(got));
    crc = Crc32Update(crc, target, static_cast<size_t>(got));
    done += static_cast<uint64_t>(got);
    BreakCheck();
  }
  *delivered = done;
  return crc;
}

// A UTF-16LE comment becomes ANSI text: the units up to the first zero unit,
// converted into room for 4 bytes per unit, cut at the first zero byte.
void Utf16CommentToAnsi(GrowArray<uint8_t>* text) {
  size_t units = text->Count() / 2;
  GrowArray<wchar16> wide(units + 1);
  BytesLEToWide(text->Data(), wide.Data(), units);
  wide[units] = 0;
  GrowArray<char> ansi(units * 4 + 1);
  if (!WideToAnsi(wide.Data(), ansi.Data(), static_cast<int>(ansi.Count()))) ansi[0] = 0;
  size_t length = strnlen(ansi.Data(), ansi.Count());
  text->SetCount(length);
  if (length) memcpy(text->Data(), ansi.Data(), length);
}

}  // namespace

bool ReadSubBlockPayload(ArchiveFile& archive, GrowArray<uint8_t>* data, DiskFile* output) {
  const FileBlock& sub = archive.subHeader;
  if (archive.computedHeaderCrc != sub.start.headerCrc) {
    SetExitCode(kExitCrc);
    return false;
  }
  if (sub.method < kMethodStored || sub.method > kMethodBest || sub.version > kVersionLzAlt) {
    return false;
  }
  if (data != nullptr) data->SetCount(0);
  if (sub.packedSize == 0 && !(sub.start.flags & kFileContinuesInNext)) return true;
  if (!IsReadableDirectly(sub)) return false;

  // A stored payload delivers at most its packed bytes, whatever the
  // unpacked size claims; only what was delivered is kept.
  uint64_t size = sub.unpackedLow < sub.packedLow ? sub.unpackedLow : sub.packedLow;
  // The payload follows the header just read, where the file now stands.
  if (data != nullptr) data->SetCount(static_cast<size_t>(size));
  uint64_t delivered = 0;
  uint32_t crc = CopyStoredPayload(archive, size, data != nullptr ? data->Data() : nullptr,
                                   output, &delivered);
  if (data != nullptr) data->SetCount(static_cast<size_t>(delivered));
  if (~crc != sub.dataCrc) {
    SetExitCode(kExitCrc);
    if (data != nullptr) data->Reset();
    return false;
  }
  return true;
}

bool ReadArchiveComment(ArchiveFile& archive, GrowArray<uint8_t>* text) {
  text->SetCount(0);
  // The look-ahead of an archive with encrypted headers closes it when the
  // password is wrong.
  if (!archive.comment || !archive.IsOpen()) return false;
  SavedPosition saved(archive);
  if (archive.mainHeader.start.flags & kMainOldComment) {
    // Old-style comments are not read; their block is only stepped over.
    archive.Seek(archive.startOffset + static_cast<int64_t>(kMarkerSize + kMainHeaderSize), 0);
    archive.ReadNextHeader();
    return false;
  }
  archive.Seek(archive.startOffset + static_cast<int64_t>(kMarkerSize) +
                   archive.mainHeader.start.headerSize,
               0);
  if (archive.FindSubBlock(kSubComment) == 0) return false;
  if (!ReadSubBlockPayload(archive, text, nullptr)) text->SetCount(0);
  if (archive.subHeader.attributes & kSubAttrUtf16) Utf16CommentToAnsi(text);
  return text->Count() > 0;
}
