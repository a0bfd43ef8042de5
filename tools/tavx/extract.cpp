#include "tavx/extract.h"

#include <cstdio>

#include "archive/archive_file.h"
#include "common/terminal_frontend.h"
#include "extract/extractor.h"
#include "extract/settings.h"
#include "platform/platform.h"
#include "report/errors.h"
#include "report/log.h"
#include "report/texts.h"
#include "res/string_ids.h"
#include "tavx/open_archive.h"
#include "util/crc32.h"
#include "util/fs.h"

namespace {

// Streams and access lists this system's files cannot hold: one line each,
// so that nobody takes the extracted tree for all there was.
void ReportSkippedNtfsData(const char* hostName, const char* streamUtf8) {
  static char host[kMaxPath * 3];
  AnsiToTerminal(hostName, host, sizeof(host));
  if (streamUtf8 != nullptr) {
    std::printf("Passed over the stream %s of %s: this system keeps no streams\n", streamUtf8, host);
  } else {
    std::printf("Passed over the access list of %s: this system keeps none\n", host);
  }
}

}  // namespace

int ExtractArchive(const ExtractOptions& options) {
  ExtractionSettings settings;
  settings.command = options.testOnly ? 'T' : 'X';
  settings.fileMasks.Add("*");
  // The archive is named by its full path: extraction runs in the destination.
  char archive[kMaxPath];
  GetFullPath(options.archive, archive);
  settings.archiveNames.Add(archive);
  settings.keys.password.Set(options.password);
  settings.restoreSecurity = options.security;
  settings.reportSkippedNtfsData = &ReportSkippedNtfsData;

  {
    // The driver passes over a file that is not an archive without a word:
    // the installer never meets one. Here the user named it, so say so.
    // With encrypted headers it asks for the password (kept for the run)
    // and has reported a wrong one (112) by closing the archive: once is
    // enough.
    ArchiveFile probe(&settings.keys);
    if (!OpenArchiveOrSay(probe, archive) || !probe.IsOpen()) return g_errors.exitCode;
  }

  // As in the installer: the destination is created with its parents and
  // becomes the current folder, below which the archived paths are made.
  if (!options.testOnly && options.destination != nullptr) {
    MakeFolders(options.destination, nullptr, false);
    if (!plat::SetCurrentFolderA(options.destination)) {
      LogError("\"%s\"\n%s", options.destination, LoadText(kMsgFolderNotAccessible));
      SetExitCode(kExitWarning);
      return g_errors.exitCode;
    }
  }

  ResetErrors();
  InitCrcTables();
  Extractor extractor;
  RunExtraction(extractor, settings);
  return g_errors.exitCode;
}
