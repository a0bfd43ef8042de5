/*
 * Applies the NTFS sub-blocks that follow an extracted file to that host file. ProcessNtfsSubBlock
 * dispatches on the sub-block name. A security sub-block's descriptor is read, checked with
 * IsValidSecurityDescriptor and only then handed to the system. A stream sub-block's name is taken
 * from its header data and joined to the host's path, and its payload is written into that stream.
 * Where the platform cannot hold such data, nothing is written and only the settings' callback
 * hears of it. Failures set a warning or CRC exit code instead of ending the extraction.
 */
#include "extract/ntfs_data.h"

#include <cstring>

#include "archive/archive_file.h"
#include "archive/block_format.h"
#include "archive/disk_file.h"
#include "extract/security_descriptor.h"
#include "extract/settings.h"
#include "extract/sub_block.h"
#include "platform/platform.h"
#include "report/errors.h"
#include "util/charset.h"
#include "util/fs.h"

using namespace tav;

namespace {

// Owner, group and access list; the audit list only with the security
// privilege.
constexpr uint32_t kSecurityBasic = 0x7;
constexpr uint32_t kSecurityWithAudit = 0xF;
constexpr uint32_t kReadOnly = 0x01;

constexpr wchar16 kDataSuffix[] = {':', '$', 'D', 'A', 'T', 'A', 0};
// The units of kDataSuffix without its terminating zero.
constexpr size_t kDataSuffixUnits = 6;
// How a stream whose name is refused is named when it is passed over.
constexpr wchar16 kUnnamed[] = {'(', 'a', ' ', 'n', 'a', 'm', 'e', ' ', 'r', 'e', 'f', 'u', 's', 'e', 'd', ')', 0};

bool IsForbiddenInStreamName(wchar16 c) {
  // Slashes would give the name a folder part, and a colon a second part after the stream name.
  return c < 0x20 || c == '\\' || c == '/' || c == ':';
}

bool EndsWithDataSuffix(const wchar16* name, size_t units) {
  if (units < kDataSuffixUnits) return false;
  for (size_t i = 0; i < kDataSuffixUnits; ++i) {
    wchar16 c = name[units - kDataSuffixUnits + i];
    wchar16 want = kDataSuffix[i];
    // Only ASCII lower case is folded, so ":x:$Data" matches; for that 8-unit name the last 6
    // units are compared.
    if (c >= 'a' && c <= 'z') c = static_cast<wchar16>(c - 'a' + 'A');
    if (c != want) return false;
  }
  return true;
}

// stream is a name TakeStreamName accepted (no control characters) or the
// stand-in of a refused one.
void ReportSkipped(const ExtractionSettings& settings, const char* host, const wchar16* stream) {
  if (settings.reportSkippedNtfsData == nullptr) return;
  // One UTF-16 unit never takes more than three UTF-8 bytes, so any accepted stream name fits.
  char name[kMaxPath * 3] = "";
  if (stream != nullptr &&
      plat::WideToMultiByte(plat::kCodePageUtf8, stream, -1, name, sizeof(name)) <= 0) {
    strcpy(name, "?");
  }
  settings.reportSkippedNtfsData(host, stream != nullptr ? name : nullptr);
}

void RestoreSecurity(ArchiveFile& archive, const char* hostName, const wchar16* hostWide) {
  GrowArray<uint8_t> descriptor;
  if (!ReadSubBlockPayload(archive, &descriptor, nullptr)) return;
  // The system follows the offsets inside the descriptor, so they are bounds-checked before it
  // sees them.
  if (!IsValidSecurityDescriptor(descriptor.Data(), descriptor.Count())) {
    SetExitCode(kExitWarning);
    return;
  }
  uint32_t information = plat::EnableSecurityPrivileges() ? kSecurityWithAudit : kSecurityBasic;
  if (!plat::SetFileSecurityDescriptor(hostName, hostWide, information, descriptor.Data())) {
    SetExitCode(kExitWarning);
  }
}

void RestoreStream(ArchiveFile& archive, const char* hostName, const wchar16* hostWide) {
  const GrowArray<uint8_t>& data = archive.subHeader.data;
  wchar16 streamName[kMaxPath];
  const bool nameTaken = TakeStreamName(data.Data(), data.Count(), streamName);
  wchar16 host[kMaxPath];
  // The Unicode host name is preferred; without one, the ANSI name is widened.
  if (hostWide != nullptr && hostWide[0] != 0) {
    WideCopy(host, hostWide);
  } else if (!AnsiToWide(hostName, host, kMaxPath)) {
    SetExitCode(kExitCrc);
    return;
  }
  wchar16 streamPath[kMaxPath];
  char narrowPath[kMaxPath];
  // Every refusal, whether of the name, of a path too long or of one without an ANSI form, sets
  // the CRC exit code and writes nothing.
  if (!nameTaken || !MakeStreamPath(host, streamName, streamPath) ||
      !WideToAnsi(streamPath, narrowPath, kMaxPath)) {
    SetExitCode(kExitCrc);
    return;
  }

  FoundEntry found;
  const bool hostExists = FindOne(hostName, hostWide, &found);
  // A read-only host is made writable only for the time of the write; the saved attributes are put
  // back at the end.
  const bool readOnly = hostExists && (found.attributes & kReadOnly);
  if (readOnly) SetPathAttributes(hostName, hostWide, found.attributes & ~kReadOnly);
  {
    DiskFile stream;
    // A stream whose data fails stays open and goes with its object.
    if (stream.CreateOrReport(narrowPath, streamPath) &&
        ReadSubBlockPayload(archive, nullptr, &stream)) {
      stream.Close();
    }
  }
  if (hostExists) {
    // Writing a stream changes the host's times.
    DiskFile reopened;
    // The times were read by FindOne before the stream was written, so they are the host's own.
    if (reopened.Open(hostName, hostWide, true, true)) {
      reopened.SetTimes(&found.modified, &found.created, &found.accessed);
    }
  }
  if (readOnly) SetPathAttributes(hostName, hostWide, found.attributes);
}

}  // namespace

bool TakeStreamName(const uint8_t* data, size_t size, wchar16* out) {
  size_t units = size / 2;
  // Room must be left for the terminating zero; an odd trailing byte is ignored.
  if (units >= kMaxPath) return false;
  BytesLEToWide(data, out, units);
  out[units] = 0;
  // The name ends at the first zero unit, which may come before the end of the data.
  units = WideLength(out);
  if (units < 2 || out[0] != ':') return false;
  // For example, ":ab:$DATA" has 9 units, so nameEnd is 3 and only "ab" (units 1 and 2) is
  // checked.
  size_t nameEnd = EndsWithDataSuffix(out, units) ? units - kDataSuffixUnits : units;
  // This refuses ":" alone and "::$DATA" (nameEnd 1).
  if (nameEnd < 2 || nameEnd - 1 > kMaxStreamName) return false;
  for (size_t i = 1; i < nameEnd; ++i) {
    if (IsForbiddenInStreamName(out[i])) return false;
  }
  return true;
}

bool MakeStreamPath(const wchar16* host, const wchar16* streamName, wchar16* out) {
  static const wchar16 kHere[] = {'.', '\\', 0};
  const size_t hostUnits = WideLength(host);
  const size_t prefix = hostUnits == 1 ? 2 : 0;
  // The terminating zero must fit as well, so a path of exactly kMaxPath units is refused.
  if (hostUnits == 0 || prefix + hostUnits + WideLength(streamName) >= kMaxPath) return false;
  out[0] = 0;
  if (prefix != 0) WideCopy(out, kHere);
  WideAppend(out, host);
  WideAppend(out, streamName);
  return true;
}

void ProcessNtfsSubBlock(ExtractionSettings& settings, ArchiveFile& archive, const char* hostName,
                         const wchar16* hostWide) {
  const char* name = archive.subHeader.name;
  const bool security = strcmp(name, kSubSecurity) == 0;
  if (!security && strcmp(name, kSubStream) != 0) return;
  if (!plat::SupportsNtfsData()) {
    // Nothing is written whatever the sub-block says: its data has no place
    // in this system's files.
    wchar16 streamName[kMaxPath];
    const GrowArray<uint8_t>& data = archive.subHeader.data;
    // A security sub-block has no stream name; a refused stream name is reported as kUnnamed.
    bool named = !security && TakeStreamName(data.Data(), data.Count(), streamName);
    ReportSkipped(settings, hostName, security ? nullptr : named ? streamName : kUnnamed);
    return;
  }
  if (!security) {
    RestoreStream(archive, hostName, hostWide);
  } else if (settings.restoreSecurity) {
    RestoreSecurity(archive, hostName, hostWide);
  }
}
