/*
 * Wraps the platform layer's file handles as the archive writer's input and output streams. It
 * adds the helpers the command line needs: reading a small file whole, looking up one entry,
 * testing whether two names are one file, and converting between wide names and console text.
 * FileOutput keeps its own position_, advanced by each write and set by Seek, so Position never
 * queries the system. Transfers are capped or split at kMaxTransfer because the platform calls
 * take 32-bit sizes.
 */
#include "tavpack/cli/file_io.h"

#include <filesystem>
#include <system_error>

#include "tavpack/utf8.h"

namespace tavpack {

namespace {

// Bytes per call into the platform layer, whose sizes are 32-bit.
constexpr size_t kMaxTransfer = 1u << 30;

}  // namespace

bool FileInput::Open(const std::u16string& path) {
  Close();
  // Sharing read and write lets a file that another program holds open, even for writing, still be
  // read.
  handle_ = plat::OpenFileW(path.c_str(), plat::kGenericRead, plat::kShareRead | plat::kShareWrite,
                            plat::kOpenExisting, plat::kFlagSequentialScan);
  return handle_ != plat::kInvalidHandle;
}

int64_t FileInput::Read(void* buffer, size_t size) {
  // A request above 1 GiB is cut to kMaxTransfer, giving the caller a short read instead of a
  // truncated 32-bit size.
  if (size > kMaxTransfer) size = kMaxTransfer;
  uint32_t done = 0;
  if (!plat::ReadHandle(handle_, buffer, static_cast<uint32_t>(size), &done)) return -1;
  // done is 0 at end of file; a failed read returns -1.
  return done;
}

bool FileInput::Rewind() {
  int64_t reached = -1;
  // The seek must also land on position 0, or it counts as a failure.
  return plat::SeekHandle(handle_, 0, 0, &reached) && reached == 0;
}

void FileInput::Close() {
  if (handle_ != plat::kInvalidHandle) plat::CloseFileHandle(handle_);
  handle_ = plat::kInvalidHandle;
}

bool FileOutput::Create(const std::u16string& path) {
  Close();
  // An existing file is replaced; other programs may only read it while it is being written.
  handle_ =
      plat::OpenFileW(path.c_str(), plat::kGenericWrite, plat::kShareRead, plat::kCreateAlways, 0);
  position_ = 0;
  return handle_ != plat::kInvalidHandle;
}

bool FileOutput::Write(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    uint32_t piece = static_cast<uint32_t>(size > kMaxTransfer ? kMaxTransfer : size);
    uint32_t done = 0;
    // A short write counts as a failure, so position_ counts only bytes the system took.
    if (!plat::WriteHandle(handle_, p, piece, &done) || done != piece) return false;
    p += piece;
    size -= piece;
    position_ += piece;
  }
  return true;
}

bool FileOutput::Seek(uint64_t position) {
  int64_t reached = 0;
  // The position reached must equal the one asked for; on failure position_ keeps its old value.
  if (!plat::SeekHandle(handle_, static_cast<int64_t>(position), 0, &reached) ||
      static_cast<uint64_t>(reached) != position) {
    return false;
  }
  position_ = position;
  return true;
}

bool FileOutput::Close() {
  if (handle_ == plat::kInvalidHandle) return true;
  // The handle is forgotten even when closing fails, so a second Close returns true.
  bool closed = plat::CloseFileHandle(handle_);
  handle_ = plat::kInvalidHandle;
  return closed;
}

bool ReadWholeFile(const std::u16string& path, uint64_t limit, std::vector<uint8_t>* out,
                   bool* tooLarge) {
  out->clear();
  *tooLarge = false;
  FileInput input;
  if (!input.Open(path)) return false;
  uint8_t chunk[1 << 16];
  for (;;) {
    int64_t got = input.Read(chunk, sizeof(chunk));
    if (got < 0) return false;
    if (got == 0) return true;
    // The check comes before appending, so out never grows past limit. A file of exactly limit
    // bytes fits, since only a sum above it fails.
    if (out->size() + static_cast<uint64_t>(got) > limit) {
      *tooLarge = true;
      return false;
    }
    out->insert(out->end(), chunk, chunk + got);
  }
}

bool FindOne(const std::u16string& path, plat::FindData* out) {
  plat::SearchHandle search = plat::FindFirstW(path.c_str(), out);
  if (search == plat::kInvalidSearch) return false;
  // Only the first match's data is kept; the search is closed at once.
  plat::FindEnd(search);
  return true;
}

namespace {

std::filesystem::path NativePath(const std::u16string& name) {
#ifdef _WIN32
  // Each UTF-16 unit is widened on its own into the Windows wide string.
  return std::filesystem::path(std::wstring(name.begin(), name.end()));
#else
  return std::filesystem::path(Utf16ToUtf8(name));
#endif
}

}  // namespace

bool SameFile(const std::u16string& a, const std::u16string& b) {
  std::error_code error;
  bool same = std::filesystem::equivalent(NativePath(a), NativePath(b), error);
  // An error from either name, such as one that does not exist, counts as not the same file.
  return !error && same;
}

bool ArgumentToWide(const std::string& argument, std::u16string* out) {
  out->clear();
  if (argument.empty()) return true;
#ifdef _WIN32
  std::vector<wchar16> wide(argument.size() + 1);
  int units = plat::MultiByteToWide(plat::kCodePageAnsi, argument.c_str(), -1, wide.data(),
                                    static_cast<int>(wide.size()));
  if (units <= 0) return false;
  // Passing -1 as the length makes the count include the terminator, so units - 1 characters are
  // kept.
  out->assign(wide.data(), static_cast<size_t>(units - 1));
  return true;
#else
  return Utf8ToUtf16(reinterpret_cast<const uint8_t*>(argument.data()), argument.size(), out);
#endif
}

std::string WideToConsole(const std::u16string& text) {
#ifdef _WIN32
  // The buffer allows four bytes per unit plus four; a failed conversion gives an empty string.
  std::vector<char> narrow(text.size() * 4 + 4);
  int written = plat::WideToMultiByte(plat::kCodePageAnsi, text.c_str(), -1, narrow.data(),
                                      static_cast<int>(narrow.size()));
  if (written <= 0) return std::string();
  return std::string(narrow.data(), static_cast<size_t>(written - 1));
#else
  return Utf16ToUtf8(text);
#endif
}

}  // namespace tavpack
