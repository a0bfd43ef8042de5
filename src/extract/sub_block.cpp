#include "extract/sub_block.h"

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "extract/data_channel.h"
#include "report/errors.h"
#include "unpack/decompressor.h"

using namespace tav;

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
  if ((flags & kFileEncrypted) && archive.keys->password.IsEmpty()) return false;

  // A stored payload delivers no more than its packed bytes, whatever the
  // unpacked size claims: memory for more would only hold what the heap had.
  uint32_t room = stored && sub.packedLow < sub.unpackedLow ? sub.packedLow : sub.unpackedLow;
  ChannelEntry entry;
  entry.source = &archive;
  entry.header = &sub;
  entry.packedSize = sub.packedLow;
  entry.password = archive.keys->password.Text();
  entry.destination = output;
  if (data != nullptr) {
    data->SetCount(room);
    entry.toMemory = true;
    entry.memory = data->Data();
    entry.memorySize = room;
  }
  DataChannel channel;
  channel.Begin(entry);
  if (stored) {
    channel.CopyStored(sub.unpackedLow);
  } else {
    Decompressor decompressor(channel);
    decompressor.destSize = sub.unpackedLow;
    decompressor.Decompress(sub.version, false);
  }
  // Only what was delivered is kept.
  if (data != nullptr) data->SetCount(channel.MemoryDelivered());
  if (!channel.DataMatches(sub.dataCrc)) {
    SetExitCode(kExitCrc);
    if (data != nullptr) data->Reset();
    return false;
  }
  return true;
}
