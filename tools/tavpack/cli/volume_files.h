// The output files of an archive: one file, or volumes of at most a given
// size named one after the other as the reader derives them
// (MakeNextVolumeName), so that opening the first finds every other.
#pragma once

#include <string>
#include <vector>

#include "tavpack/cli/file_io.h"

namespace tavpack {

// The first volume's name for the output name: the output itself by the old
// scheme (name.tav, then name.t00...), name.part1.tav (setup.part1.exe) by
// the new one.
std::u16string FirstVolumeName(const std::u16string& output, bool oldNames);

class VolumeFiles : public OutputStream {
 public:
  // volumeSize 0: a single file under the output name.
  VolumeFiles(uint64_t volumeSize, bool oldNames) : size_(volumeSize), oldNames_(oldNames) {}
  VolumeFiles(const VolumeFiles&) = delete;
  VolumeFiles& operator=(const VolumeFiles&) = delete;

  // Creates the first file; false when it cannot be created (Current names it).
  bool Create(const std::u16string& output);
  // Refuses a write beyond the volume's size.
  bool Write(const void* data, size_t size) override;
  bool Seek(uint64_t position) override;
  uint64_t Position() const override { return volumeStart_ + file_.Position(); }
  bool CanRewrite(uint64_t position) const override { return position >= volumeStart_; }
  uint64_t Room() const override;
  // False when the next name cannot be made, repeats an earlier one, or the
  // file cannot be created (Current then names it).
  bool NextVolume() override;
  bool Close();
  // After a failure: every file created is removed.
  void RemoveAll();

  const std::u16string& Current() const { return current_; }
  uint64_t VolumeSize() const { return size_; }
  size_t Count() const { return names_.size(); }

 private:
  uint64_t size_;
  bool oldNames_;
  FileOutput file_;
  uint64_t volumeStart_ = 0;
  std::u16string current_;
  std::vector<std::u16string> names_;
};

}  // namespace tavpack
