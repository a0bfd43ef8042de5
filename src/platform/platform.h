// Everything the core needs from the operating system, and nothing else.
//
// Two implementations: win32/ (the real thing, used by the module and the
// Windows tools) and posix/ (a faithful small implementation for Linux:
// ANSI = Windows-1252, OEM = 437, single-byte code pages, NT-class, no short
// names). Only this folder and the Win32 front ends include OS headers.
//
// The calls keep the meaning of the Win32 operations they stand for: failures
// return false / kInvalidHandle / 0 and leave the reason in LastError() as a
// Win32 error number (kError* below), which the POSIX side maps from errno.
// Paths may use "\" or "/" as separators on both sides.
#pragma once

#include "util/types.h"

namespace plat {

// ---- Errors -----------------------------------------------------------------
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kErrorWriteFault = 29;
constexpr uint32_t kErrorSharingViolation = 32;
constexpr uint32_t kErrorFileExists = 80;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorDiskFull = 112;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorDirNotEmpty = 145;
constexpr uint32_t kErrorAlreadyExists = 183;

uint32_t LastError();
void SetLastErrorCode(uint32_t code);

// ---- Files --------------------------------------------------------------------
using FileHandle = intptr_t;
constexpr FileHandle kInvalidHandle = -1;

// Access, sharing, disposition and flag values are those of CreateFile.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kShareRead = 0x1;
constexpr uint32_t kShareWrite = 0x2;
constexpr uint32_t kShareDelete = 0x4;
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kFlagSequentialScan = 0x08000000u;
constexpr uint32_t kFlagBackupSemantics = 0x02000000u;

FileHandle OpenFileA(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
                     uint32_t flags);
FileHandle OpenFileW(const wchar16* name, uint32_t access, uint32_t share, uint32_t disposition,
                     uint32_t flags);
bool ReadHandle(FileHandle h, void* buffer, uint32_t size, uint32_t* done);
bool WriteHandle(FileHandle h, const void* buffer, uint32_t size, uint32_t* done);
// origin: 0 from the start, 1 from the current position, 2 from the end.
bool SeekHandle(FileHandle h, int64_t offset, int origin, int64_t* newPosition);
bool TruncateHandle(FileHandle h);  // end of file at the current position
bool CloseFileHandle(FileHandle h);

constexpr uint32_t kFileTypeUnknown = 0;
constexpr uint32_t kFileTypeDisk = 1;
constexpr uint32_t kFileTypeChar = 2;
constexpr uint32_t kFileTypePipe = 3;
uint32_t HandleType(FileHandle h);

// File times are 100 ns units since 1601-01-01 UTC; a null pointer leaves
// that time as it is.
bool SetHandleTimes(FileHandle h, const uint64_t* creation, const uint64_t* access,
                    const uint64_t* modification);

// ---- Paths --------------------------------------------------------------------
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;

bool MakeDirectoryA(const char* name);
bool MakeDirectoryW(const wchar16* name);
bool RemoveDirectoryPathA(const char* name);
uint32_t GetAttributesA(const char* name);
uint32_t GetAttributesW(const wchar16* name);
bool SetAttributesA(const char* name, uint32_t attributes);
bool SetAttributesW(const wchar16* name, uint32_t attributes);
bool RemoveFileA(const char* name);
bool RemoveFileW(const wchar16* name);
bool MovePathA(const char* from, const char* to);
// Schedules the file for deletion at the next restart (MoveFileEx with no target).
bool RemoveAtRestartA(const char* name);
// Full path of name; false when it does not fit or the system refuses.
bool FullPathA(const char* name, char* out, uint32_t size);
bool TempFolderA(char* out, uint32_t size);
bool CurrentFolderA(char* out, uint32_t size);
bool SetCurrentFolderA(const char* name);

// ---- Search -------------------------------------------------------------------
using SearchHandle = intptr_t;
constexpr SearchHandle kInvalidSearch = -1;

struct FindData {
  uint32_t attributes;
  uint64_t creation, access, modification;  // UTC file times
  uint64_t size;
  char name[kMaxPath];                  // filled by the A calls
  wchar16 nameWide[kMaxPath];           // filled by the W calls
  char shortName[14];                   // the 8.3 alias, empty where there is none
};
// mask: a folder part and a file-name pattern with "*" and "?". Entries "."
// and ".." are reported as the system reports them.
SearchHandle FindFirstA(const char* mask, FindData* out);
SearchHandle FindFirstW(const wchar16* mask, FindData* out);
bool FindNextA(SearchHandle h, FindData* out);
bool FindNextW(SearchHandle h, FindData* out);
void FindEnd(SearchHandle h);

// ---- Times --------------------------------------------------------------------
bool FileTimeToLocal(uint64_t utc, uint64_t* local);
bool LocalToFileTime(uint64_t local, uint64_t* utc);
uint64_t CurrentFileTime();

// ---- Code pages ---------------------------------------------------------------
constexpr uint32_t kCodePageAnsi = 0;    // CP_ACP
constexpr uint32_t kCodePageOem = 1;     // CP_OEMCP
constexpr uint32_t kCodePageUtf8 = 65001;

// MultiByteToWideChar / WideCharToMultiByte with flags 0 and no default
// character: sourceLength -1 means "up to and including the terminator"; the
// result counts the units written (the terminator included when it was part of
// the source), 0 on failure or when the output is too small.
int MultiByteToWide(uint32_t codePage, const char* source, int sourceLength, wchar16* out,
                    int outCapacity);
int WideToMultiByte(uint32_t codePage, const wchar16* source, int sourceLength, char* out,
                    int outCapacity);
// OemToCharBuffA / CharToOemBuffA: length bytes, source and out may be the same.
void OemToAnsiBytes(const char* source, char* out, uint32_t length);
void AnsiToOemBytes(const char* source, char* out, uint32_t length);
// CharUpperA on one character of the ANSI code page.
unsigned char UpperAnsiChar(unsigned char c);
// CompareStringA (user default locale, NORM_IGNORECASE | SORT_STRINGSORT):
// 1 less, 2 equal, 3 greater, 0 failure. A length of -1 means zero-terminated.
int CompareNoCaseRaw(const char* a, int aLength, const char* b, int bLength);
// GetCPInfo(CP_ACP).MaxCharSize and IsDBCSLeadByte.
uint32_t AnsiMaxCharSize();
bool IsAnsiLeadByte(unsigned char c);

// ---- Environment and process --------------------------------------------------
// GetEnvironmentVariableA: the length copied (without terminator), or the size
// needed when out is too small, or 0 when the variable does not exist.
uint32_t GetEnvVar(const char* name, char* out, uint32_t size);
bool SetEnvVar(const char* name, const char* value);
// ExpandEnvironmentStringsA: %NAME% references replaced, unknown ones kept.
// Returns the size needed including the terminator; 0 on failure.
uint32_t ExpandEnvVars(const char* source, char* out, uint32_t size);
const char* CommandLine();
uint32_t ModuleFileName(char* out, uint32_t size);
uint32_t TickCount();
void SleepMs(uint32_t ms);
[[noreturn]] void EndProcess(uint32_t code);

// The major version when the system is NT-class, 0 for the 95/98/ME family.
uint32_t QueryNtMajorVersion();

// ---- NTFS data ----------------------------------------------------------------
// Whether files can carry security descriptors and alternate data streams
// ("name:stream"): NT-class Windows. The POSIX side cannot, and says so, for
// a stream name there would make a file of its own beside the host.
bool SupportsNtfsData();
// Enables the process's security and restore privileges, on the first call
// only; true when the security privilege was granted (access-audit lists may
// then be set too).
bool EnableSecurityPrivileges();
// SetFileSecurity with a self-relative descriptor: the wide call when a
// non-empty wide name is given, else the ANSI one.
bool SetFileSecurityDescriptor(const char* name, const wchar16* wideName, uint32_t information,
                               const void* descriptor);

// ---- Memory -------------------------------------------------------------------
// The process heap; memory is not zero-filled. Resize of null allocates.
void* HeapAllocate(size_t size);
void* HeapResize(void* p, size_t size);
void HeapRelease(void* p);

// ---- Registry -----------------------------------------------------------------
// String values under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE (REG_SZ). The
// POSIX side keeps them in memory for the life of the process.
enum class RegistryRoot { kCurrentUser, kLocalMachine };
// false when the key or the value cannot be read or does not fit size.
bool RegistryReadString(RegistryRoot root, const char* key, const char* value, char* out,
                        uint32_t size);
// Creates the key when needed; stores data with its terminator.
bool RegistryWriteString(RegistryRoot root, const char* key, const char* value, const char* data);
// Removes one value of a key (the key stays); false when there was none.
bool RegistryDeleteValue(RegistryRoot root, const char* key, const char* value);

// ---- Programs -----------------------------------------------------------------
using ProcessHandle = intptr_t;
constexpr ProcessHandle kNoProcess = 0;
// ShellExecuteExA with the file, its parameters (may be null) and a verb
// (null: the default action), no working folder, shown normally. systemUi
// lets the system show its own error boxes. *process receives the started
// process, or kNoProcess when the system started none it could hand back.
bool StartProgram(const char* file, const char* parameters, const char* verb, bool systemUi,
                  ProcessHandle* process);
// WaitForInputIdle with a limit.
void WaitProgramIdle(ProcessHandle process, uint32_t ms);
// true once the process has ended (or cannot be waited for), false when ms
// passed first.
bool WaitProgramEnd(ProcessHandle process, uint32_t ms);
void CloseProgram(ProcessHandle process);
// Removes one pending window message of this thread without dispatching it.
void DiscardWindowMessage();

// ---- Shell --------------------------------------------------------------------
// Deletes a file or a folder with everything in it, silently and without
// confirmation (SHFileOperationA, FO_DELETE).
bool DeleteTree(const char* name);
// The path of a special folder (CSIDL_* identifier); false when there is none.
bool SpecialFolder(int csidl, char* out, uint32_t size);
// Writes a shell link at link to target; description, arguments, icon and
// workingFolder may be null (not set).
bool CreateShellLink(const char* target, const char* link, const char* description,
                     const char* arguments, const char* icon, const char* workingFolder);
// Tells the shell that the contents of folder changed.
void NotifyFolderChanged(const char* folder);

// ---- Resources ----------------------------------------------------------------
// LoadStringA on the program's own string table: the length copied, 0 when
// the id has no text.
int LoadStringResource(uint32_t id, char* out, int size);

}  // namespace plat
