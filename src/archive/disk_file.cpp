/*
 * Implements DiskFile over the platform handle calls. Open and Create pick the wide or ANSI system
 * call, store both names and enter the object in a 256-slot process-wide table, which
 * CloseAllFiles walks on a fatal exit. Read, Write, Seek, Tell and Close turn failures into fatal
 * reports only while reportErrors is set; ReadRaw and SeekRaw just return the failure.
 * createdForWrite marks output files, which the destructor and CloseAllFiles try to delete instead
 * of only closing. closeCount_ grows on every Close, so SavedPosition can tell whether the handle
 * under it may have changed.
 */
#include "archive/disk_file.h"

#include <cstring>

#include "report/errors.h"
#include "util/charset.h"
#include "util/fs.h"
#include "util/nt_version.h"

namespace {

constexpr int kOpenFileSlots = 256;
// A null slot is free. Register fills the first free slot; Unregister and CloseAllFiles empty
// slots again.
DiskFile* g_openFiles[kOpenFileSlots];
// A counter rather than a flag, so nested CloseAllFiles calls keep it nonzero. Close reads it to
// decide whether a file whose close failed stays registered.
int g_closeAllRunning = 0;

// A failed read from a character device or pipe is tried once more with at
// most this many bytes: some devices refuse larger requests.
constexpr uint32_t kDeviceReadLimit = 20000;

}  // namespace

// handle_ starts invalid from its initializer, so a new object is not open and the destructor does
// nothing.
DiskFile::DiskFile() {
  name_[0] = '\0';
  wideName_[0] = 0;
}

DiskFile::~DiskFile() {
  if (!IsOpen()) return;
  if (createdForWrite) Delete();
  // Delete does nothing when deletion is not allowed; the file must not stay
  // registered once this object is gone.
  if (IsOpen()) Close();
}

// The ANSI name is used whenever NtMajorVersion returns 0 or the wide name is null or empty, even
// if a wide name was passed.
bool DiskFile::UsesWideName(const wchar16* wideName) const {
  return NtMajorVersion() != 0 && wideName != nullptr && wideName[0] != 0;
}

// Both buffers are cut to kMaxPath - 1 units and terminated. Without an ANSI name, one is
// converted from the wide name and left empty if conversion fails, so Name() is always a
// terminated string.
void DiskFile::StoreNames(const char* name, const wchar16* wideName) {
  if (wideName != nullptr) {
    WideCopyN(wideName_, wideName, kMaxPath - 1);
    wideName_[kMaxPath - 1] = 0;
  } else {
    wideName_[0] = 0;
  }
  if (name != nullptr) {
    std::strncpy(name_, name, kMaxPath - 1);
    name_[kMaxPath - 1] = '\0';
  } else if (wideName != nullptr) {
    if (!WideToAnsi(wideName, name_, kMaxPath)) name_[0] = '\0';
  } else {
    name_[0] = '\0';
  }
}

void DiskFile::Register() {
  // A fatal exit must close (and so delete) whatever is open: the first
  // open file tells the error handler how.
  SetFatalCleanup(&CloseAllFiles);
  // With all 256 slots taken the file is simply not registered, and a fatal exit will not close or
  // delete it.
  for (DiskFile*& slot : g_openFiles) {
    if (slot == nullptr) {
      slot = this;
      return;
    }
  }
}

// Every matching slot is cleared, so an object registered twice leaves no pointer behind.
void DiskFile::Unregister() {
  for (DiskFile*& slot : g_openFiles) {
    if (slot == this) slot = nullptr;
  }
}

// Read access and read sharing are always requested; forUpdate adds write access, and shared or
// openShared adds write sharing. On failure handle_ and the stored names are left unchanged.
bool DiskFile::Open(const char* name, const wchar16* wideName, bool forUpdate, bool shared) {
  uint32_t access = plat::kGenericRead | (forUpdate ? plat::kGenericWrite : 0);
  uint32_t share = plat::kShareRead | ((shared || openShared) ? plat::kShareWrite : 0);
  plat::FileHandle h =
      UsesWideName(wideName)
          ? plat::OpenFileW(wideName, access, share, plat::kOpenExisting, plat::kFlagSequentialScan)
          : plat::OpenFileA(name != nullptr ? name : "", access, share, plat::kOpenExisting,
                            plat::kFlagSequentialScan);
  // Cleared before the outcome is known, so even a failed Open removes an earlier Create's mark.
  createdForWrite = false;
  if (h == plat::kInvalidHandle) return false;
  handle_ = h;
  StoreNames(name, wideName);
  Register();
  return true;
}

bool DiskFile::OpenOrReport(const char* name, const wchar16* wideName) {
  if (Open(name, wideName, false, false)) return true;
  ReportOpenError(name != nullptr ? name : "");
  return false;
}

// Unlike Open, handle_ and the names are overwritten even when creation fails.
bool DiskFile::Create(const char* name, const wchar16* wideName) {
  uint32_t access = plat::kGenericRead | plat::kGenericWrite;
  plat::FileHandle h =
      UsesWideName(wideName)
          ? plat::OpenFileW(wideName, access, plat::kShareRead, plat::kCreateAlways, 0)
          : plat::OpenFileA(name != nullptr ? name : "", access, plat::kShareRead,
                            plat::kCreateAlways, 0);
  handle_ = h;
  StoreNames(name, wideName);
  if (h != plat::kInvalidHandle) Register();
  createdForWrite = true;
  return h != plat::kInvalidHandle;
}

bool DiskFile::CreateOrReport(const char* name, const wchar16* wideName) {
  if (Create(name, wideName)) return true;
  SetExitCode(kExitCreate);
  ReportCreateError(name != nullptr ? name : "");
  return false;
}

bool DiskFile::Close() {
  bool ok = true;
  if (IsOpen()) {
    ok = plat::CloseFileHandle(handle_);
    // Inside CloseAllFiles a file whose close failed stays registered, so
    // that the failure is seen there.
    if (ok || g_closeAllRunning == 0) Unregister();
    handle_ = plat::kInvalidHandle;
  }
  // Counted even when nothing was open, so any Close call invalidates a SavedPosition taken before
  // it.
  ++closeCount_;
  // With reportErrors off a failed close only returns false.
  if (!ok && reportErrors) FatalClose();
  return ok;
}

bool DiskFile::Delete() {
  if (!allowDelete) return false;
  if (IsOpen()) Close();
  // Deletion goes by the stored names, which Close leaves in place.
  return DeletePath(name_, wideName_);
}

// Example: a failed 65536-byte read from a pipe is retried with 20000 bytes. A failed read of
// 20000 bytes or fewer, or one from a disk file, returns -1 at once.
int DiskFile::ReadRaw(void* buffer, uint32_t size) {
  uint32_t done = 0;
  if (plat::ReadHandle(handle_, buffer, size, &done)) return static_cast<int>(done);
  if (size > kDeviceReadLimit && IsDeviceOrPipe()) {
    if (plat::ReadHandle(handle_, buffer, kDeviceReadLimit, &done)) return static_cast<int>(done);
  }
  return -1;
}

int DiskFile::Read(void* buffer, uint32_t size) {
  int done = ReadRaw(buffer, size);
  if (done == -1 && reportErrors) FatalRead(name_);
  return done;
}

uint8_t DiskFile::ReadByte() {
  uint8_t byte = 0;
  // At end of file, and on a failed read with reportErrors off, the byte stays 0, the same as a
  // zero byte read from the file.
  Read(&byte, 1);
  return byte;
}

void DiskFile::Write(const void* buffer, uint32_t size) {
  if (size == 0) return;
  for (;;) {
    uint32_t written = 0;
    // With reportErrors off a failed write returns without any sign of failure.
    if (plat::WriteHandle(handle_, buffer, size, &written) || !reportErrors) return;
    if (!AskRetryWrite(name_)) FatalWrite(name_);
    // Moves back over a partial write so the retry rewrites the whole buffer. Example: size 100,
    // written 40: seek back 40, and the next pass writes all 100 again.
    if (written > 0 && written < size) Seek(Tell() - written, 0);
  }
}

bool DiskFile::SeekRaw(int64_t offset, int origin) {
  if (!IsOpen()) return true;
  // Turns a negative relative offset into an absolute one. Example: -10 from the end of a
  // 1000-byte file becomes 990 from the start.
  if (offset < 0 && origin != 0) {
    offset += origin == 1 ? Tell() : Length();
    origin = 0;
  }
  int64_t position = 0;
  return plat::SeekHandle(handle_, offset, origin, &position);
}

void DiskFile::Seek(int64_t offset, int origin) {
  if (!SeekRaw(offset, origin) && reportErrors) FatalSeek();
}

int64_t DiskFile::Tell() {
  int64_t position = 0;
  // A zero move from the current position reports where the file stands; the result is -1 when
  // that fails with reportErrors off.
  if (plat::SeekHandle(handle_, 0, 1, &position)) return position;
  if (reportErrors) FatalSeek();
  return -1;
}

int64_t DiskFile::Length() {
  // The saved position is restored as the function returns, after Tell has produced the length.
  SavedPosition saved(*this);
  Seek(0, 2);
  return Tell();
}

bool DiskFile::TruncateHere() { return plat::TruncateHandle(handle_); }

void DiskFile::TruncateAt(int64_t length) {
  // SeekRaw rather than Seek, so a failing seek leaves the file untouched instead of ending the
  // process.
  if (SeekRaw(length, 0)) {
    TruncateHere();
    Seek(0, 0);
  }
}

void DiskFile::SetTimes(const TimeRecord* modification, const TimeRecord* creation,
                        const TimeRecord* access) {
  uint64_t times[3];
  const uint64_t* used[3] = {nullptr, nullptr, nullptr};
  // Reorders the times to creation, access, modification for SetHandleTimes. A null record, a year
  // of 0 or a failed conversion passes null for that time.
  const TimeRecord* records[3] = {creation, access, modification};
  for (int i = 0; i < 3; ++i) {
    if (records[i] != nullptr && records[i]->year != 0 && RecordToFileTime(*records[i], &times[i])) {
      used[i] = &times[i];
    }
  }
  plat::SetHandleTimes(handle_, used[0], used[1], used[2]);
}

void DiskFile::SetAttributes(uint32_t attributes) { SetPathAttributes(name_, wideName_, attributes); }

bool DiskFile::IsDeviceOrPipe() {
  if (!IsOpen()) return false;
  uint32_t type = plat::HandleType(handle_);
  return type == plat::kFileTypeChar || type == plat::kFileTypePipe;
}

SavedPosition::SavedPosition(DiskFile& file)
    : file_(file), position_(file.Tell()), closeCount_(file.CloseCount()) {}

void SavedPosition::Restore() {
  if (file_.CloseCount() == closeCount_) file_.Seek(position_, 0);
}

bool CloseAllFiles() {
  ++g_closeAllRunning;
  bool result = true;
  for (DiskFile*& slot : g_openFiles) {
    DiskFile* file = slot;
    if (file == nullptr) continue;
    file->reportErrors = false;
    // Delete also closes. With allowDelete off it returns false, so the output file stays open and
    // registered and the result is false.
    bool ok = file->createdForWrite ? file->Delete() : file->Close();
    if (ok) {
      slot = nullptr;
    } else {
      result = false;
    }
  }
  --g_closeAllRunning;
  return result;
}
