/*
 * Drives extraction: RunExtraction passes each archive name to ExtractOneArchive, which opens and
 * recognises the archive and hands every header it reads to ProcessBlock until that returns false.
 * ProcessBlock follows volume ends, sets stopAtNextFile on noted and authenticity blocks, and
 * gives file blocks to ExtractFileEntry.
 */
#include "extract/extractor.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "archive/volumes.h"
#include "extract/file_entry.h"
#include "extract/ntfs_data.h"
#include "report/errors.h"
#include "util/paths.h"

using namespace tav;

Extractor::Extractor() : decompressor(channel) {
  archiveName[0] = '\0';
  archiveNameWide[0] = 0;
  outputName[0] = '\0';
  outputNameWide[0] = 0;
}

void RunExtraction(Extractor& extractor, ExtractionSettings& settings) {
  for (size_t i = 0; i < settings.archiveNames.Count(); ++i) {
    // strncpy leaves a long name unterminated, hence the explicit terminator; the wide name is
    // cleared so none carries over from the previous archive.
    std::strncpy(extractor.archiveName, settings.archiveNames.Item(i), kMaxPath - 1);
    extractor.archiveName[kMaxPath - 1] = '\0';
    extractor.archiveNameWide[0] = 0;
    ExtractOneArchive(extractor, settings);
  }
  // A run that extracted no file at all ends with a warning code.
  if (extractor.filesExtracted == 0) SetExitCode(kExitWarning);
}

void ExtractOneArchive(Extractor& extractor, ExtractionSettings& settings) {
  ArchiveFile archive(&settings.keys);
  archive.openShared = settings.openShared;
  if (!archive.OpenOrReport(extractor.archiveName, extractor.archiveNameWide)) {
    SetExitCode(kExitOpen);
    return;
  }
  if (!archive.RecogniseArchive(true)) {
    // A file that is not an archive sets a warning only when its name has the tav extension.
    if (HasExtension(extractor.archiveName, "tav")) SetExitCode(kExitWarning);
    return;
  }
  // A wrong password for encrypted headers has closed it.
  if (!archive.IsOpen()) return;

  extractor.archiveLength = archive.Length();
  extractor.channel.SetProgressTotal(extractor.archiveLength);
  extractor.entryContinues = false;
  extractor.lastFileDone = false;
  extractor.stopAtNextFile = false;
  for (;;) {
    size_t headerSize = archive.ReadNextHeader();
    if (!ProcessBlock(extractor, settings, archive, headerSize)) break;
  }
  // The channel must not keep pointing at an archive object that is gone.
  extractor.channel.End();
}

bool ProcessBlock(Extractor& extractor, ExtractionSettings& settings, ArchiveFile& archive,
                  size_t headerSize) {
  // Size 0 ends reading unless an entry goes on; then the next volume is opened and the switch
  // runs on its current block type.
  if (headerSize == 0) {
    if (!extractor.entryContinues) return false;
    if (!OpenNextVolume(archive)) {
      SetExitCode(kExitWarning);
      return false;
    }
    extractor.stopAtNextFile = false;
  }
  switch (archive.currentBlockType) {
    case kBlockNoted76:
    case kBlockNoted79:
      extractor.stopAtNextFile = true;
      archive.SkipToNextBlock();
      return true;
    case kBlockSub:
      if (std::strcmp(archive.subHeader.name, kSubAuthenticity) == 0) {
        extractor.stopAtNextFile = true;
      }
      if (extractor.lastFileDone) {
        ProcessNtfsSubBlock(settings, archive, extractor.outputName,
                            extractor.outputNameWide[0] != 0 ? extractor.outputNameWide : nullptr);
      }
      // The archive may no longer be open here, so it is checked before skipping.
      if (archive.IsOpen()) archive.SkipToNextBlock();
      return true;
    case kBlockEnd:
      if (!(archive.endHeader.start.flags & kEndNextVolume)) return false;
      if (!OpenNextVolume(archive)) {
        SetExitCode(kExitWarning);
        return false;
      }
      extractor.stopAtNextFile = false;
      // Seeking to the current block lets the loop's next ReadNextHeader read it afresh.
      archive.Seek(archive.currentBlockPosition, 0);
      return true;
    case kBlockFile:
      return ExtractFileEntry(extractor, settings, archive, headerSize);
    default:
      archive.SkipToNextBlock();
      return true;
  }
}
