#include "extract/data_channel.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "archive/volumes.h"
#include "crypt/block_cipher.h"
#include "ui/log.h"
#include "util/crc32.h"
#include "util/memory.h"

using namespace tav;

namespace {

constexpr uint32_t kStoredChunk = 65536;
constexpr int kCipherBlock = 16;
constexpr uint32_t kMaxWrite = 0x40000000;  // one system write at most

}  // namespace

void DataChannel::Reset() {
  memoryOutput = false;
  memoryCursor = nullptr;
  memoryRoom = 0;
  packedRemaining = 0;
  noOutput = false;
  unpackOnly = false;
  source = nullptr;
  destination = nullptr;
  checkHeader = nullptr;
  continuesInNextVolume = false;
  volumeSwitchFailed = false;
  archiveLength = 0;
  packedRead = 0;
  unpackedCrc = kCrcInit;
  packedCrc = kCrcInit;
  fileCipherVersion = 0;
}

void DataChannel::SetEndpoints(ArchiveFile* newSource, DiskFile* newDestination) {
  if (newSource != nullptr) source = newSource;
  if (newDestination != nullptr) destination = newDestination;
}

void DataChannel::SetDecryption(const char* password, uint32_t version, bool variant36,
                                const uint8_t* salt) {
  bool hasPassword = password != nullptr && password[0] != '\0';
  fileCipherVersion = hasPassword ? version : 0;
  if (hasPassword && version >= kVersionLz && cipher != nullptr) {
    cipher->SetKey(password, salt, variant36);
  }
}

void DataChannel::SetMemoryOutput(uint8_t* buffer, uint32_t size) {
  memoryOutput = true;
  memoryCursor = buffer;
  memoryRoom = size;
}

int DataChannel::ReadPacked(uint8_t* buffer, int count) {
  const int requested = count;
  int total = 0;
  bool failed = false;
  uint8_t* p = buffer;
  while (count > 0) {
    int n = count;
    if (packedRemaining < n) n = packedRemaining > 0 ? static_cast<int>(packedRemaining) : 0;
    if (source == nullptr || !source->IsOpen()) return -1;
    int result = source->Read(p, static_cast<uint32_t>(n));
    if (result < 0) {
      failed = true;
      break;
    }
    const FileBlock& header = checkHeader != nullptr ? *checkHeader : source->fileHeader;
    if (header.start.flags & kFileContinuesInNext) packedCrc = Crc32Update(packedCrc, p, result);
    packedRead += result;
    total += result;
    p += result;
    count -= result;
    packedRemaining -= result;
    if (packedRemaining == 0 && continuesInNextVolume) {
      if (!OpenNextVolume(*source, this)) {
        volumeSwitchFailed = true;
        return -1;
      }
      continue;
    }
    break;  // a short read is returned as it is
  }
  if (source != nullptr) {
    ShowProgress(static_cast<uint64_t>(archiveLength),
                 static_cast<uint64_t>(source->currentBlockPosition + packedRead));
  }
  int result = -1;
  if (!failed) {
    result = total;
    if (fileCipherVersion != 0 && total > 0) {
      // Whole cipher blocks only: the last read of an entry is decrypted
      // rounded up to 16 bytes, never beyond the room the caller gave.
      int length = (total + kCipherBlock - 1) / kCipherBlock * kCipherBlock;
      if (length > requested) length = requested / kCipherBlock * kCipherBlock;
      // Without a cipher encrypted data cannot be read: handing on the
      // ciphertext would pass it off as the entry's contents.
      if (cipher == nullptr) {
        result = -1;
      } else {
        cipher->DecryptBlocks(buffer, length);
      }
    }
  }
  BreakCheck();
  return result;
}

void DataChannel::WriteUnpacked(const uint8_t* data, size_t size) {
  if (memoryOutput) {
    if (size <= memoryRoom) {
      if (size != 0) memcpy(memoryCursor, data, size);
      memoryCursor += size;
      memoryRoom -= static_cast<uint32_t>(size);
    }
  } else if (!noOutput && destination != nullptr) {
    for (size_t done = 0; done < size;) {
      uint32_t piece = size - done > kMaxWrite ? kMaxWrite : static_cast<uint32_t>(size - done);
      destination->Write(data + done, piece);
      done += piece;
    }
  }
  if (!unpackOnly) unpackedCrc = Crc32Update(unpackedCrc, data, size);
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
