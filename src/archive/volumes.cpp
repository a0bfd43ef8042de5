#include "archive/volumes.h"

#include "res/string_ids.h"
#include "ui/log.h"
#include "ui/texts.h"

// Reading on into another volume is not built in yet: every switch ends as
// one to a volume that cannot be found. Nothing has been closed or moved, so
// the archive stays where it was.
bool OpenNextVolume(ArchiveFile& /*archive*/, DataChannel* /*channel*/) {
  ReportError(LoadText(kMsgVolumeAbsent));
  return false;
}
