// The extraction driver: walks the blocks of each archive of the settings
// and turns every selected file entry into a folder or an output file below
// the destination (the current folder when the settings name none).
//
// Command "X" extracts with the archived paths; command "T" tests: every
// entry's data is decoded and its CRC checked, and nothing is created.
//
// Owns: the data channel, the decompressor and the per-run bookkeeping. The
// archive object lives for one archive, an output file for one entry.
#pragma once

#include "extract/data_channel.h"
#include "extract/settings.h"
#include "unpack/decompressor.h"
#include "util/types.h"

class ArchiveFile;

class Extractor {
 public:
  Extractor();
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  DataChannel channel;
  Decompressor decompressor;  // reads and writes through channel

  char archiveName[kMaxPath];
  wchar16 archiveNameWide[kMaxPath];
  uint32_t filesExtracted = 0;  // folders and files attempted in the whole run
  bool lastFileDone = false;    // the last file entry produced a finished folder or file
  bool stopAtNextFile = false;  // an authenticity block was seen: the next file ends the archive
  bool passwordRefused = false;
  int64_t archiveLength = 0;    // of the archive being read
  bool entryContinues = false;  // the last file entry goes on in the next volume
  char outputName[kMaxPath];
  wchar16 outputNameWide[kMaxPath];  // empty unless the entry has a Unicode name
};

// Extracts every archive of settings.archiveNames; when nothing at all was
// extracted, records exit code 1 (no message).
void RunExtraction(Extractor& extractor, ExtractionSettings& settings);
void ExtractOneArchive(Extractor& extractor, ExtractionSettings& settings);
// Handles the block the header reader has just read (headerSize 0: none
// was left); false ends the archive.
bool ProcessBlock(Extractor& extractor, ExtractionSettings& settings, ArchiveFile& archive,
                  size_t headerSize);
