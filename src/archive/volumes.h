// Archives split into volumes: the archive's half of a switch from one
// volume to the next (the name of the next volume, reopening, finding the
// continuation of the entry being read). The data channel does its own half
// (the packed-part CRC, its counters).
#pragma once

class ArchiveFile;

// Closes the current volume and opens the next, for an end-of-archive block
// that announces one or for entry data that runs on. true when reading may
// go on; false after message 119, with the archive open and positioned as
// it was.
bool OpenNextVolume(ArchiveFile& archive);
