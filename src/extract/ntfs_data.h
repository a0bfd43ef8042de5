// The NTFS data of an extracted file: the "ACL" sub-block (its security
// descriptor) and "STM" sub-blocks (one alternate data stream each) that
// follow it in the archive. Applied only where the platform's files can
// carry them; elsewhere passed over, silently unless the settings ask to
// hear of each.
//
// What an archive says is checked before anything is touched: a stream
// name must be a plain name (no folder, no second colon, no control
// character), a stream path that does not fit is refused rather than cut
// (a cut path can name the host file itself), and a descriptor must hold
// together before the system reads it.
#pragma once

#include "util/types.h"

class ArchiveFile;
struct ExtractionSettings;

// Stream names longer than this are refused.
constexpr size_t kMaxStreamName = 255;

// Applies the sub-block whose header was just read to the host file (the
// file extracted last; hostWide may be null): "ACL" when the settings'
// restoreSecurity is on, "STM" always, other names not at all.
void ProcessNtfsSubBlock(ExtractionSettings& settings, ArchiveFile& archive, const char* hostName,
                         const wchar16* hostWide);

// The stream name of an "STM" sub-block from its in-header data (UTF-16LE,
// up to a zero unit): ":name" or ":name:$DATA". Copies it, colon first, into
// out (kMaxPath units); false when it is none of those forms.
bool TakeStreamName(const uint8_t* data, size_t size, wchar16* out);
// The host's path with the stream name after it (".\" before a host name
// of one character, which would otherwise read as a drive). false when it
// does not fit kMaxPath units.
bool MakeStreamPath(const wchar16* host, const wchar16* streamName, wchar16* out);
