/*
 * Fills block records from a HeaderReader: ParseBlockStart takes the 7-byte start, and the caller
 * passes that start to the parser for its type, whose flags choose the optional fields read; a
 * field left out is 0.
 */
#include "archive/block_headers.h"

#include <cstring>

#include "archive/block_format.h"
#include "archive/header_reader.h"

using namespace tav;

void ClearMainBlock(MainBlock* block) {
  memset(block, 0, sizeof(*block));
  block->start.type = kBlockMain;
  block->start.headerSize = kMainHeaderSize;
}

void ClearEndBlock(EndBlock* block) { memset(block, 0, sizeof(*block)); }

void ParseBlockStart(HeaderReader& reader, BlockStart* out) {
  out->headerCrc = reader.Get2();
  out->type = reader.Get1();
  out->flags = reader.Get2();
  out->headerSize = reader.Get2();
}

void ParseMainBlock(HeaderReader& reader, const BlockStart& start, MainBlock* out) {
  out->start = start;
  out->reserved = reader.Get2();
  out->position = reader.Get4();
  // Read in field order, so without the flag the version is 0 and passes the maximum-version
  // check.
  out->encryptionVersion = (start.flags & kMainHasEncVersion) ? reader.Get1() : 0;
}

void ParseEndBlock(HeaderReader& reader, const BlockStart& start, EndBlock* out) {
  out->start = start;
  // The CRC comes before the volume number; with only kEndHasVolumeNumber, its 2 bytes follow the
  // start directly.
  out->dataCrc = (start.flags & kEndHasCrc) ? reader.Get4() : 0;
  out->volumeNumber = (start.flags & kEndHasVolumeNumber) ? reader.Get2() : 0;
}

uint32_t ParseLongBlockDataSize(HeaderReader& reader) { return reader.Get4(); }
