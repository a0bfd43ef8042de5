#include "archive/comment.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "extract/data_channel.h"
#include "shell/errors.h"
#include "unpack/decompressor.h"
#include "util/charset.h"

using namespace tav;

namespace {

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
  const uint16_t flags = sub.start.flags;
  if (sub.packedSize == 0 && !(flags & kFileContinuesInNext)) return true;
  const bool stored = sub.method == kMethodStored;
  // A payload this build cannot decode is as unreadable as one of an
  // unknown method: no CRC failure is claimed for data never decoded.
  if (!stored && !Decompressor::DecodesVersion(sub.version)) return false;
  if ((flags & kFileEncrypted) && archive.settings->password[0] == '\0') return false;

  DataChannel channel;
  // A stored payload delivers no more than its packed bytes, whatever the
  // unpacked size claims: memory for more would only hold what the heap had.
  uint32_t room = stored && sub.packedLow < sub.unpackedLow ? sub.packedLow : sub.unpackedLow;
  if (data != nullptr) {
    data->SetCount(room);
    channel.SetMemoryOutput(data->Data(), room);
  }
  if (flags & kFileEncrypted) {
    channel.SetDecryption(archive.settings->password, sub.version, sub.version >= kVersionLzAlt,
                          (flags & kFileSalt) ? sub.salt : nullptr);
  }
  channel.packedRemaining = sub.packedLow;
  channel.SetEndpoints(&archive, output);
  channel.continuesInNextVolume = (flags & kFileContinuesInNext) != 0;
  channel.checkHeader = &sub;
  if (stored) {
    channel.CopyStored(sub.unpackedLow);
  } else {
    Decompressor decompressor(channel);
    decompressor.destSize = sub.unpackedLow;
    decompressor.Decompress(sub.version, false);
  }
  // Only what was delivered is kept.
  if (data != nullptr) data->SetCount(room - channel.memoryRoom);
  // A payload cut short by a missing volume fails the check even should
  // what was read match the CRC field.
  if (channel.volumeSwitchFailed || ~channel.unpackedCrc != sub.dataCrc) {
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
