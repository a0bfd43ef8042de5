#include "extract/data_channel.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "archive/volumes.h"
#include "crypt/block_cipher.h"
#include "report/log.h"
#include "report/texts.h"
#include "res/string_ids.h"
#include "util/charset.h"
#include "util/crc32.h"
#include "util/memory.h"

using namespace tav;

namespace {

constexpr uint32_t kStoredChunk = 65536;
constexpr int kCipherBlock = 16;
constexpr uint32_t kMaxWrite = 0x40000000;  // one system write at most
// Parts written by versions before 20 carry no packed-data CRC.
constexpr uint8_t kMinVersionPackedCrc = 20;
constexpr uint32_t kNoPackedCrc = 0xFFFFFFFF;

}  // namespace

void DataChannel::Begin(const ChannelEntry& entry) {
  source_ = entry.source;
  header_ = entry.header;
  destination_ = entry.destination;
  memoryOutput_ = entry.toMemory;
  memoryCursor_ = entry.memory;
  memorySize_ = memoryRoom_ = entry.toMemory ? entry.memorySize : 0;
  noOutput_ = entry.noOutput;
  unpackOnly_ = entry.unpackOnly;
  volumeSwitchFailed_ = false;
  packedRemaining_ = entry.packedSize;
  packedRead_ = 0;
  unpackedCrc_ = kCrcInit;
  packedCrc_ = kCrcInit;
  cipherVersion_ = 0;
  continuesInNextVolume_ = false;
  if (source_ == nullptr && header_ == nullptr) return;
  const FileBlock& header = Header();
  const uint16_t flags = header.start.flags;
  continuesInNextVolume_ = (flags & kFileContinuesInNext) != 0;
  const bool hasPassword = entry.password != nullptr && entry.password[0] != '\0';
  if (!(flags & kFileEncrypted) || !hasPassword) return;
  cipherVersion_ = header.version;
  if (cipher_ == nullptr) return;
  if (header.version >= kVersionLz) {
    cipher_->SetKey(entry.password, (flags & kFileSalt) ? header.salt : nullptr,
                    header.version >= kVersionLzAlt);
  } else {
    cipher_->ClearKey();
  }
}

void DataChannel::End() {
  source_ = nullptr;
  header_ = nullptr;
  destination_ = nullptr;
  memoryOutput_ = false;
  memoryCursor_ = nullptr;
  memorySize_ = memoryRoom_ = 0;
  noOutput_ = unpackOnly_ = false;
  continuesInNextVolume_ = volumeSwitchFailed_ = false;
  packedRemaining_ = packedRead_ = 0;
  unpackedCrc_ = packedCrc_ = kCrcInit;
  cipherVersion_ = 0;
}

const FileBlock& DataChannel::Header() const {
  return header_ != nullptr ? *header_ : source_->fileHeader;
}

bool DataChannel::ContinueInNextVolume() {
  // A part that goes on in the next volume keeps the CRC of its packed data
  // in the data CRC field (all ones: none). A mismatch is reported and the
  // reading goes on: the entry's own CRC judges the whole.
  const FileBlock& part = Header();
  if (part.version >= kMinVersionPackedCrc && part.dataCrc != kNoPackedCrc &&
      ~packedCrc_ != part.dataCrc) {
    ReportError(LoadText(kMsgPackedCrcFailed), OemToAnsiStatic(part.name));
  }
  if (!OpenNextVolume(*source_)) {
    volumeSwitchFailed_ = true;
    return false;
  }
  // The archive now stands at the data of the entry's next part.
  const FileBlock& next = Header();
  packedRemaining_ = next.packedSize > static_cast<uint64_t>(INT64_MAX)
                         ? INT64_MAX
                         : static_cast<int64_t>(next.packedSize);
  packedRead_ = 0;
  packedCrc_ = kCrcInit;
  archiveLength_ = source_->Length();
  continuesInNextVolume_ = (next.start.flags & kFileContinuesInNext) != 0;
  return true;
}

int DataChannel::ReadPacked(uint8_t* buffer, int count) {
  const int requested = count;
  int total = 0;
  bool failed = false;
  uint8_t* p = buffer;
  while (count > 0) {
    int n = count;
    if (packedRemaining_ < n) n = packedRemaining_ > 0 ? static_cast<int>(packedRemaining_) : 0;
    if (source_ == nullptr || !source_->IsOpen()) return -1;
    int result = source_->Read(p, static_cast<uint32_t>(n));
    if (result < 0) {
      failed = true;
      break;
    }
    if (Header().start.flags & kFileContinuesInNext) packedCrc_ = Crc32Update(packedCrc_, p, result);
    packedRead_ += result;
    total += result;
    p += result;
    count -= result;
    packedRemaining_ -= result;
    if (packedRemaining_ == 0 && continuesInNextVolume_) {
      if (!ContinueInNextVolume()) return -1;
      continue;
    }
    break;  // a short read is returned as it is
  }
  if (source_ != nullptr) {
    ShowProgress(static_cast<uint64_t>(archiveLength_),
                 static_cast<uint64_t>(source_->currentBlockPosition + packedRead_));
  }
  int result = -1;
  if (!failed) {
    result = total;
    if (cipherVersion_ != 0 && total > 0) {
      // Whole cipher blocks only: the last read of an entry is decrypted
      // rounded up to 16 bytes, never beyond the room the caller gave.
      int length = (total + kCipherBlock - 1) / kCipherBlock * kCipherBlock;
      if (length > requested) length = requested / kCipherBlock * kCipherBlock;
      // Without a cipher encrypted data cannot be read: handing on the
      // ciphertext would pass it off as the entry's contents.
      if (cipher_ == nullptr) {
        result = -1;
      } else {
        cipher_->DecryptBlocks(buffer, length);
      }
    }
  }
  BreakCheck();
  return result;
}

void DataChannel::WriteUnpacked(const uint8_t* data, size_t size) {
  if (memoryOutput_) {
    if (size <= memoryRoom_) {
      if (size != 0) memcpy(memoryCursor_, data, size);
      memoryCursor_ += size;
      memoryRoom_ -= static_cast<uint32_t>(size);
    }
  } else if (!noOutput_ && destination_ != nullptr) {
    for (size_t done = 0; done < size;) {
      uint32_t piece = size - done > kMaxWrite ? kMaxWrite : static_cast<uint32_t>(size - done);
      destination_->Write(data + done, piece);
      done += piece;
    }
  }
  if (!unpackOnly_) unpackedCrc_ = Crc32Update(unpackedCrc_, data, size);
  BreakCheck();
}

void DataChannel::CopyStored(int64_t size) {
  uint8_t* buffer = static_cast<uint8_t*>(AllocChecked(kStoredChunk));
  for (;;) {
    int n = ReadPacked(buffer, static_cast<int>(kStoredChunk));
    if (n <= 0) break;
    if (size < n) n = size > 0 ? static_cast<int>(size) : 0;  // a negative size writes nothing
    WriteUnpacked(buffer, static_cast<uint32_t>(n));
    if (size >= 0) size -= n;
  }
  FreeMemory(buffer);
}
