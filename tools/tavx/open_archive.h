// Opening the archive the user named, with a message when that fails.
#pragma once

class ArchiveFile;

// OpenArchive ("Cannot open %s" or "The archive is either in unknown format
// or damaged" is shown on failure); a failure records exit code 6 when the
// file cannot be opened, else 1.
bool OpenArchiveOrSay(ArchiveFile& archive, const char* name);
