// Archives split into volumes: the switch from one volume to the next.
#pragma once

class ArchiveFile;
class DataChannel;

// Closes the current volume and opens the next, for an end-of-archive block
// that announces one (no channel) or for entry data that runs on (the
// channel being read). true when reading may go on; false after message 119,
// with the archive open and positioned as it was.
bool OpenNextVolume(ArchiveFile& archive, DataChannel* channel);
