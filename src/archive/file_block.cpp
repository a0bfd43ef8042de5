// Parsing of file headers and sub-blocks (same layout, types 0x74 and 0x7A).
#include <cstring>

#include "archive/block_format.h"
#include "archive/block_headers.h"
#include "archive/header_reader.h"
#include "archive/unicode_names.h"
#include "util/charset.h"
#include "util/paths.h"

using namespace tav;

namespace {

constexpr size_t kNameFieldBuffer = kMaxNameField + 1;  // and a terminator for the UTF-8 decoder

void ClearTime(TimeRecord* t) { memset(t, 0, sizeof(*t)); }

void CopyNarrowName(const char* field, size_t length, char* out) {
  if (length > kMaxPath - 1) length = kMaxPath - 1;
  memcpy(out, field, length);
  out[length] = 0;
}

void WideSlashesToBackslashes(wchar16* name) {
  for (; *name; ++name) {
    if (*name == u'/') *name = u'\\';
  }
}

// The name field of a file header: the narrow name, and with the Unicode flag
// the Unicode form, either the whole field as UTF-8 (no zero byte in it) or
// the compact encoding after the zero byte that ends the narrow name.
void DecodeNames(const char* field, size_t fieldSize, FileBlock* out) {
  size_t narrowLength = strnlen(field, fieldSize);
  out->nameWide[0] = 0;
  if (!(out->start.flags & kFileUnicodeName)) {
    CopyNarrowName(field, narrowLength, out->name);
    return;
  }
  if (narrowLength == fieldSize) {
    DecodeUtf8(field, out->nameWide, kMaxPath - 1);
    char ansi[kMaxPath];
    if (out->nameWide[0] != 0 && WideToAnsi(out->nameWide, ansi, kMaxPath)) {
      AnsiToOem(ansi, out->name);
    } else {
      // Nothing decodable: the raw bytes are the best narrow name there is.
      CopyNarrowName(field, narrowLength, out->name);
    }
  } else {
    CopyNarrowName(field, narrowLength, out->name);
    CompactNameState state = {};
    const uint8_t* encoded = reinterpret_cast<const uint8_t*>(field) + narrowLength + 1;
    DecodeCompactName(&state, reinterpret_cast<const uint8_t*>(field), fieldSize, encoded,
                      fieldSize - narrowLength - 1, out->nameWide, kMaxPath);
  }
  if (out->nameWide[0] == 0) out->start.flags &= static_cast<uint16_t>(~kFileUnicodeName);
}

// Sub-blocks keep the rest of the header as data: header size - name size -
// 32, less the salt. A size that the header cannot hold (the formula ignores
// the high size fields) is cut to the bytes left before the salt.
void ReadInHeaderData(HeaderReader& reader, FileBlock* out) {
  int64_t size = static_cast<int64_t>(out->start.headerSize) - out->nameSize -
                 static_cast<int64_t>(kFileFixedSize);
  size_t saltSize = (out->start.flags & kFileSalt) ? kSaltSize : 0;
  size -= static_cast<int64_t>(saltSize);
  int64_t room = static_cast<int64_t>(reader.Remaining()) - static_cast<int64_t>(saltSize);
  if (size > room) size = room;
  if (size <= 0) {
    out->data.SetCount(0);
    return;
  }
  out->data.SetCount(static_cast<size_t>(size));
  reader.GetBytes(out->data.Data(), static_cast<size_t>(size));
}

void ApplyAttributeRules(FileBlock* out) {
  if (out->version < kVersionEarlyDirectories && (out->attributes & 0x10)) {
    out->start.flags |= kFileDirectory;
  }
  if (out->hostSystem >= kHostReplacedAtRead) {
    out->attributes = (out->start.flags & kFileDictionaryMask) == kFileDirectory ? 0x10 : 0x20;
  }
}

}  // namespace

void ClearFileBlock(FileBlock* b) {
  memset(&b->start, 0, sizeof(b->start));
  b->packedLow = b->unpackedLow = b->packedHigh = b->unpackedHigh = 0;
  b->packedSize = b->unpackedSize = 0;
  b->hostSystem = 0;
  b->dataCrc = b->dosTime = 0;
  b->version = b->method = 0;
  b->nameSize = 0;
  b->attributes = 0;
  b->name[0] = 0;
  b->nameWide[0] = 0;
  memset(b->salt, 0, sizeof(b->salt));
  ClearTime(&b->modificationTime);
  ClearTime(&b->creationTime);
  ClearTime(&b->accessTime);
  ClearTime(&b->archiveTime);
  b->data.SetCount(0);
}

void ParseFileBlock(HeaderReader& reader, const BlockStart& start, FileBlock* out) {
  bool isSubBlock = start.type == kBlockSub;
  out->start = start;
  out->packedLow = reader.Get4();
  out->unpackedLow = reader.Get4();
  out->hostSystem = reader.Get1();
  out->dataCrc = reader.Get4();
  out->dosTime = reader.Get4();
  out->version = reader.Get1();
  out->method = reader.Get1();
  out->nameSize = reader.Get2();
  out->attributes = reader.Get4();
  if (start.flags & kFileLargeSizes) {
    out->packedHigh = reader.Get4();
    out->unpackedHigh = reader.Get4();
  } else {
    out->packedHigh = out->unpackedHigh = 0;
    if (out->unpackedLow == kUnknownSizeLow) {
      out->unpackedLow = static_cast<uint32_t>(kUnknownSize);
      out->unpackedHigh = static_cast<uint32_t>(kUnknownSize >> 32);
    }
  }
  out->packedSize = (static_cast<uint64_t>(out->packedHigh) << 32) | out->packedLow;
  out->unpackedSize = (static_cast<uint64_t>(out->unpackedHigh) << 32) | out->unpackedLow;

  // Name bytes beyond the first 4095 are stepped over, so that the fields
  // after the name are still read from their place.
  char field[kNameFieldBuffer];
  size_t take = out->nameSize < kMaxNameField ? out->nameSize : kMaxNameField;
  reader.GetBytes(field, take);
  memset(field + take, 0, sizeof(field) - take);
  reader.Skip(out->nameSize - take);

  if (isSubBlock) {
    CopyNarrowName(field, strnlen(field, take), out->name);
    out->nameWide[0] = 0;
    ReadInHeaderData(reader, out);
  } else {
    DecodeNames(field, take, out);
    SlashesToBackslashes(out->name, nullptr, 0);
    WideSlashesToBackslashes(out->nameWide);
    ApplyAttributeRules(out);
    out->data.SetCount(0);
  }

  if (start.flags & kFileSalt) {
    reader.GetBytes(out->salt, kSaltSize);
  } else {
    memset(out->salt, 0, sizeof(out->salt));
  }

  ClearTime(&out->modificationTime);
  ClearTime(&out->creationTime);
  ClearTime(&out->accessTime);
  ClearTime(&out->archiveTime);
  DosTimeToRecord(&out->modificationTime, out->dosTime);
  if (start.flags & kFileExtTimes) ParseExtendedTimes(reader, out);
}

void ParseExtendedTimes(HeaderReader& reader, FileBlock* out) {
  TimeRecord* times[4] = {&out->modificationTime, &out->creationTime, &out->accessTime,
                          &out->archiveTime};
  unsigned flags = reader.Get2();
  for (int i = 0; i < 4; ++i) {
    unsigned group = (flags >> ((3 - i) * 4)) & 0xF;
    if (!(group & kExtTimePresent)) continue;
    TimeRecord* t = times[i];
    if (i != 0) {
      ClearTime(t);
      DosTimeToRecord(t, reader.Get4());
    }
    if (group & kExtTimeOneMoreSecond) t->second += 1;
    // The remainder's bytes fill a 24-bit value from its high end.
    unsigned count = group & kExtTimeByteCountMask;
    uint32_t remainder = 0;
    for (unsigned k = 0; k < count; ++k) {
      remainder |= static_cast<uint32_t>(reader.Get1()) << ((3 - count + k) * 8);
    }
    t->remainder = remainder;
  }
}
