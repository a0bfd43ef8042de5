#include "extract/comment.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "extract/sub_block.h"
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
