#include "archive/volumes.h"

#include "report/log.h"
#include "report/texts.h"
#include "res/string_ids.h"

// Reading on into another volume is not built in yet: every switch ends as
// one to a volume that cannot be found. Nothing has been closed or moved, so
// the archive stays where it was.
bool OpenNextVolume(ArchiveFile& /*archive*/) {
  ReportError(LoadText(kMsgVolumeAbsent));
  return false;
}
