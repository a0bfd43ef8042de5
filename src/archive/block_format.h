// The on-disk layout of Tav 2.9 archives: marker, block types, header sizes,
// field offsets and flag bits. Shared by the reader and by tavpack's writer.
// All numbers are little-endian.
#pragma once

#include "util/types.h"

namespace tav {

// "Tav!" 1A 07 00
constexpr uint8_t kMarker[7] = {0x54, 0x61, 0x76, 0x21, 0x1A, 0x07, 0x00};
constexpr size_t kMarkerSize = sizeof(kMarker);

// Block types.
constexpr uint8_t kBlockMain = 0x73;
constexpr uint8_t kBlockFile = 0x74;
constexpr uint8_t kBlockOldComment = 0x75;
constexpr uint8_t kBlockNoted76 = 0x76;
constexpr uint8_t kBlockNoted79 = 0x79;
constexpr uint8_t kBlockSub = 0x7A;
constexpr uint8_t kBlockEnd = 0x7B;

// Every block starts with: CRC16 (2), type (1), flags (2), header size (2).
constexpr size_t kBlockStartSize = 7;
constexpr size_t kOffsetHeaderCrc = 0;
constexpr size_t kOffsetType = 2;
constexpr size_t kOffsetFlags = 3;
constexpr size_t kOffsetHeaderSize = 5;
// On a block of an unlisted type: a 4-byte data size follows the 7 bytes.
constexpr uint16_t kFlagLongBlock = 0x8000;

// Main header: start (7), reserved (2), position (4), [encryption version (1)].
constexpr size_t kMainHeaderSize = 13;
constexpr size_t kMainHeaderSizeWithEncVer = 14;
constexpr uint16_t kMainVolume = 0x0001;
constexpr uint16_t kMainOldComment = 0x0002;
constexpr uint16_t kMainSolid = 0x0008;
constexpr uint16_t kMainNewVolumeNames = 0x0010;
constexpr uint16_t kMainEncryptedHeaders = 0x0080;
constexpr uint16_t kMainHasEncVersion = 0x0200;
// The old-style comment block and a main header with kMainOldComment: only
// this many bytes are read and covered by the header CRC (from offset 2).
constexpr size_t kShortHeaderRead = 13;
// Blocks at or after this offset from the archive start are encrypted when
// the headers are: marker + 13-byte main header.
constexpr size_t kFirstEncryptedBlockOffset = kMarkerSize + kMainHeaderSize;
constexpr uint8_t kMaxEncryptionVersion = 36;

// File header (type 0x74) and sub-block (type 0x7A).
constexpr size_t kFileOffsetPackedLow = 7;
constexpr size_t kFileOffsetUnpackedLow = 11;
constexpr size_t kFileOffsetHostSystem = 15;
constexpr size_t kFileOffsetDataCrc = 16;
constexpr size_t kFileOffsetDosTime = 20;
constexpr size_t kFileOffsetVersion = 24;
constexpr size_t kFileOffsetMethod = 25;
constexpr size_t kFileOffsetNameSize = 26;
constexpr size_t kFileOffsetAttributes = 28;
constexpr size_t kFileFixedSize = 32;
constexpr size_t kFileOffsetPackedHigh = 32;    // with kFileLargeSizes
constexpr size_t kFileOffsetUnpackedHigh = 36;  // with kFileLargeSizes
constexpr size_t kFileLargeSizesSize = 8;
constexpr size_t kSaltSize = 8;
constexpr size_t kMaxNameField = 4095;  // name bytes taken at most

constexpr uint16_t kFileContinuedFromPrev = 0x0001;
constexpr uint16_t kFileContinuesInNext = 0x0002;
constexpr uint16_t kFileEncrypted = 0x0004;
constexpr uint16_t kFileCrcFieldsOnly = 0x0008;
constexpr uint16_t kFileSolid = 0x0010;
constexpr uint16_t kFileDictionaryMask = 0x00E0;
constexpr uint16_t kFileDirectory = 0x00E0;  // all three dictionary bits
constexpr uint16_t kFileLargeSizes = 0x0100;
constexpr uint16_t kFileUnicodeName = 0x0200;
constexpr uint16_t kFileSalt = 0x0400;
constexpr uint16_t kFileVersionSuffix = 0x0800;
constexpr uint16_t kFileExtTimes = 0x1000;

// Unpacked size 0xFFFFFFFF without kFileLargeSizes: the size is not known.
constexpr uint32_t kUnknownSizeLow = 0xFFFFFFFFu;
constexpr uint64_t kUnknownSize = 0x7FFFFFFF00000000ull;

// Methods and versions.
constexpr uint8_t kMethodStored = 0x30;
constexpr uint8_t kMethodFastest = 0x31;
constexpr uint8_t kMethodBest = 0x35;
constexpr uint8_t kVersionLz = 29;
constexpr uint8_t kVersionLzAlt = 36;
constexpr uint8_t kVersionEarlyDirectories = 20;  // below: attribute 0x10 marks a folder

// Host systems: 0-2 keep their attributes; 3 and above are replaced.
constexpr uint8_t kHostDos = 0;
constexpr uint8_t kHostOs2 = 1;
constexpr uint8_t kHostWindows = 2;
constexpr uint8_t kHostUnix = 3;
constexpr uint8_t kHostFirstReplaced = 3;
constexpr uint8_t kHostReplacedAtRead = 6;
constexpr uint32_t kAttrVolumeLabel = 0x08;

// Extended times: a 2-byte flags word, 4 bits per time (modification in bits
// 12-15, creation 8-11, access 4-7, archiving 0-3).
constexpr unsigned kExtTimePresent = 0x8;
constexpr unsigned kExtTimeOneMoreSecond = 0x4;
constexpr unsigned kExtTimeByteCountMask = 0x3;

// End of archive: start (7), [CRC (4) with 0x0002], [volume number (2) with 0x0008].
constexpr uint16_t kEndNextVolume = 0x0001;
constexpr uint16_t kEndHasCrc = 0x0002;
constexpr uint16_t kEndEncryptedZeroTail = 0x0004;
constexpr uint16_t kEndHasVolumeNumber = 0x0008;

// Sub-block names and the comment's UTF-16 attribute bit.
constexpr char kSubComment[] = "CMT";
constexpr char kSubSecurity[] = "ACL";
constexpr char kSubStream[] = "STM";
constexpr char kSubAuthenticity[] = "AV";
constexpr uint32_t kSubAttrUtf16 = 0x1;

// Marker search: a marker at offset 0, or else the first one found in the
// kMarkerSearchLimit bytes read from offset 7; the whole marker must lie in
// them, so it starts at 7 to 7 + 524272 - 7.
constexpr size_t kMarkerSearchLimit = 524272;

}  // namespace tav
