// The block headers of an archive as records, and their parsers.
//
// Each parser takes a HeaderReader that holds the block's header bytes with
// the parse position just after the 7-byte block start, and fills its record.
// The parsers never read past the bytes held (see header_reader.h); when a
// header is too short for the fields its flags announce, reader.Overrun()
// tells the caller afterwards.
#pragma once

#include "util/grow_array.h"
#include "util/time_record.h"
#include "util/types.h"

class HeaderReader;

struct BlockStart {
  uint16_t headerCrc;
  uint8_t type;
  uint16_t flags;
  uint16_t headerSize;
};

struct MainBlock {
  BlockStart start;
  uint16_t reserved;
  uint32_t position;  // read, without effect
  uint8_t encryptionVersion;  // 0 unless the flags announce it
};

// A file header (type 0x74) or a sub-block (type 0x7A).
struct FileBlock {
  BlockStart start;
  uint32_t packedLow, unpackedLow;
  uint32_t packedHigh, unpackedHigh;  // 0 without the large-size flag
  uint64_t packedSize, unpackedSize;  // the full sizes
  uint8_t hostSystem;
  uint32_t dataCrc;
  uint32_t dosTime;
  uint8_t version;  // needed to extract
  uint8_t method;
  uint16_t nameSize;  // as stored
  uint32_t attributes;
  char name[kMaxPath];         // narrow (OEM) name, backslashes between components
  wchar16 nameWide[kMaxPath];  // empty unless the Unicode-name flag stays set
  uint8_t salt[8];             // zeros without the salt flag
  TimeRecord modificationTime, creationTime, accessTime, archiveTime;  // year 0: absent
  GrowArray<uint8_t> data;  // sub-blocks: the data stored inside the header
};

struct EndBlock {
  BlockStart start;
  uint32_t dataCrc;       // read, not used
  uint16_t volumeNumber;  // read, not used
};

// Resets a record to the state before any archive was read (for the main
// header: type 0x73, header size 13, all else 0).
void ClearMainBlock(MainBlock* block);
void ClearFileBlock(FileBlock* block);
void ClearEndBlock(EndBlock* block);

void ParseBlockStart(HeaderReader& reader, BlockStart* out);
void ParseMainBlock(HeaderReader& reader, const BlockStart& start, MainBlock* out);
void ParseEndBlock(HeaderReader& reader, const BlockStart& start, EndBlock* out);
// The 4-byte data size of a block of an unlisted type with the long-block flag.
uint32_t ParseLongBlockDataSize(HeaderReader& reader);
// File header or sub-block (by start.type): sizes, name, in-header data,
// Unicode name, separators and attributes, salt, times.
void ParseFileBlock(HeaderReader& reader, const BlockStart& start, FileBlock* out);
// The extended-times field, applied to the times already in the record.
void ParseExtendedTimes(HeaderReader& reader, FileBlock* out);
