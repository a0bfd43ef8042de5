// The file object through which every file is opened, read, written,
// positioned and closed: archives, output files, the module itself.
//
// It carries an ANSI and an optional UTF-16 name and uses the wide system call
// only on NT-class systems with a non-empty wide name. Failures of read,
// write, seek and close go to the error handler while reportErrors is on
// (the process ends; a write failure first offers Retry). Open files are
// registered in a process-wide table of 256 slots so that a fatal exit can
// close them and delete the output files that were being written.
#pragma once

#include "platform/platform.h"
#include "util/time_record.h"
#include "util/types.h"

class DiskFile {
 public:
  DiskFile();
  // An output file still open (never closed normally) is deleted; any other
  // open file is closed.
  virtual ~DiskFile();
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // Opens an existing file; either name may be absent. Reports nothing.
  bool Open(const char* name, const wchar16* wideName, bool forUpdate, bool shared);
  // Open for reading; on failure "Cannot open %s" (no exit code).
  bool OpenOrReport(const char* name, const wchar16* wideName);
  // Creates or truncates.
  bool Create(const char* name, const wchar16* wideName);
  // Create; on failure exit code 9 and "Cannot create %s".
  bool CreateOrReport(const char* name, const wchar16* wideName);
  bool Close();
  // Closes and deletes the file by its names; false unless allowDelete.
  bool Delete();

  // One system read: the bytes read, 0 at the end, -1 on failure.
  int ReadRaw(void* buffer, uint32_t size);
  // ReadRaw; a failure with reportErrors on ends the process (exit code 2).
  int Read(void* buffer, uint32_t size);
  uint8_t ReadByte();
  // Writes the whole buffer. On failure (reportErrors on) the user is asked:
  // Retry writes the whole buffer again at the same place, Cancel ends the
  // process with exit code 5.
  void Write(const void* buffer, uint32_t size);

  // origin: 0 start, 1 current, 2 end. A closed file "seeks" successfully.
  bool SeekRaw(int64_t offset, int origin);
  void Seek(int64_t offset, int origin);
  int64_t Tell();
  int64_t Length();
  bool TruncateHere();
  // The file becomes length bytes long and is positioned at its start.
  void TruncateAt(int64_t length);

  // Each record is used when given and its year is not 0.
  void SetTimes(const TimeRecord* modification, const TimeRecord* creation,
                const TimeRecord* access);
  void SetAttributes(uint32_t attributes);
  bool IsDeviceOrPipe();

  bool IsOpen() const { return handle_ != plat::kInvalidHandle; }
  const char* Name() const { return name_; }
  const wchar16* WideName() const { return wideName_; }
  uint32_t CloseCount() const { return closeCount_; }

  bool createdForWrite = false;  // set by Create (even when it fails), cleared by Open
  bool allowDelete = true;
  bool reportErrors = true;
  bool openShared = false;  // Open also grants write sharing

 private:
  bool UsesWideName(const wchar16* wideName) const;
  void StoreNames(const char* name, const wchar16* wideName);
  void Register();
  void Unregister();

  plat::FileHandle handle_ = plat::kInvalidHandle;
  char name_[kMaxPath];
  wchar16 wideName_[kMaxPath];
  uint32_t closeCount_ = 0;
};

// Remembers a file's position; Restore (and the destructor) seek back only
// when the file has not been closed in between (it may have been reopened
// as another volume).
class SavedPosition {
 public:
  explicit SavedPosition(DiskFile& file);
  ~SavedPosition() { Restore(); }
  SavedPosition(const SavedPosition&) = delete;
  SavedPosition& operator=(const SavedPosition&) = delete;
  void Restore();

 private:
  DiskFile& file_;
  int64_t position_;
  uint32_t closeCount_;
};

// Closes every registered file, deleting the output files among them; false
// when one of them could not be closed or deleted.
bool CloseAllFiles();
