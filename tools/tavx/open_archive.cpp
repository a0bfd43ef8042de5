/*
 * Tries OpenArchive with no second argument, then asks FileExists which failure code to record.
 */
#include "tavx/open_archive.h"

#include "archive/archive_file.h"
#include "report/errors.h"
#include "util/fs.h"

bool OpenArchiveOrSay(ArchiveFile& archive, const char* name) {
  if (archive.OpenArchive(name, nullptr)) return true;
  SetExitCode(FileExists(name, nullptr) ? kExitWarning : kExitOpen);
  return false;
}
