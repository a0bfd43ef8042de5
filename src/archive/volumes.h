// Archives split into volumes: the name of the next volume, and the
// archive's half of a switch from one volume to the next (reopening, the
// prompt for a missing volume, finding the continuation of the entry being
// read). The data channel does its own half: the packed-part CRC before the
// switch, its counters after it.
#pragma once

class ArchiveFile;

// Rewrites the file name in name (a kMaxPath buffer) into the next volume's
// name, by the old scheme (name.tav, name.t00, name.t01, ...) or the new one
// (name.part1.tav, name.part2.tav, ...). An extension "exe" or "sfx" (an
// installer's first volume) or none becomes "tav". false, with name
// unchanged, when the result would not fit the buffer.
bool MakeNextVolumeName(char* name, bool oldStyle);

// Closes the current volume and opens the next, for an end-of-archive block
// that announces one or for the entry (file or sub-block) whose data runs
// on. A missing volume, or one that does not hold the entry's continuation,
// is asked for until the user cancels. true when reading may go on: the
// archive then holds the new volume, at the continuation's data or at its
// first block. false after message 119, with the archive open on the
// previous volume and positioned as it was. A file that is not an archive
// at all ends the process (message 120, exit code 2).
bool OpenNextVolume(ArchiveFile& archive);
