// Files for tavpack through the platform layer (wide names on every system),
// and the text conversions between file names and the console.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tavpack/format/archive_writer.h"

namespace tavpack {

// A file's data, read from the start.
class FileInput : public InputStream {
 public:
  FileInput() = default;
  ~FileInput() override { Close(); }
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  bool Open(const std::u16string& path);
  int64_t Read(void* buffer, size_t size) override;
  bool Rewind() override;
  void Close();

 private:
  plat::FileHandle handle_ = plat::kInvalidHandle;
};

// The output file, created (or replaced) by Create.
class FileOutput : public OutputStream {
 public:
  FileOutput() = default;
  ~FileOutput() override { Close(); }
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  bool Create(const std::u16string& path);
  bool Write(const void* data, size_t size) override;
  bool Seek(uint64_t position) override;
  uint64_t Position() const override { return position_; }
  // False when the system reports a failure on closing.
  bool Close();

 private:
  plat::FileHandle handle_ = plat::kInvalidHandle;
  uint64_t position_ = 0;
};

// Reads a whole file of at most limit bytes. *tooLarge tells a file beyond
// the limit apart from one that cannot be read.
bool ReadWholeFile(const std::u16string& path, uint64_t limit, std::vector<uint8_t>* out,
                   bool* tooLarge);

// Facts about one existing file or folder; false when it cannot be found.
bool FindOne(const std::u16string& path, plat::FindData* out);

// Whether two names denote the same existing file.
bool SameFile(const std::u16string& a, const std::u16string& b);

// Command-line arguments come in the ANSI code page on Windows and in UTF-8
// elsewhere; console text goes out the same way. False for an argument that
// is not valid in its encoding.
bool ArgumentToWide(const std::string& argument, std::u16string* out);
std::string WideToConsole(const std::u16string& text);

}  // namespace tavpack
