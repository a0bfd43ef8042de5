/*
 * Writes an archive to one file, or to volumes of at most size_ bytes each. Position adds
 * volumeStart_, the bytes of the closed volumes, so Seek and CanRewrite reach only the open
 * volume. NextVolume closes the open volume and opens the next one under the name the reader
 * derives. names_ records every file created, for RemoveAll and to catch repeated names.
 */
#include "tavpack/cli/volume_files.h"

#include <algorithm>
#include <cstring>

#include "archive/volumes.h"
#include "util/paths.h"
#include "util/types.h"

namespace tavpack {

std::u16string FirstVolumeName(const std::u16string& output, bool oldNames) {
  if (oldNames) return output;
  size_t nameStart = static_cast<size_t>(FileNamePartW(output.c_str()) - output.c_str());
  size_t dot = output.rfind(u'.');
  // A dot only counts inside the file name part, so "dir.v1/out" becomes "dir.v1/out.part1.tav"
  // and "setup.exe" becomes "setup.part1.exe".
  if (dot == std::u16string::npos || dot < nameStart) return output + u".part1.tav";
  return output.substr(0, dot) + u".part1" + output.substr(dot);
}

bool VolumeFiles::Create(const std::u16string& output) {
  current_ = size_ == 0 ? output : FirstVolumeName(output, oldNames_);
  names_.clear();
  volumeStart_ = 0;
  if (!file_.Create(current_)) return false;
  names_.push_back(current_);
  return true;
}

bool VolumeFiles::Write(const void* data, size_t size) {
  return size <= Room() && file_.Write(data, size);
}

bool VolumeFiles::Seek(uint64_t position) {
  return CanRewrite(position) && file_.Seek(position - volumeStart_);
}

uint64_t VolumeFiles::Room() const {
  if (size_ == 0) return UINT64_MAX;
  return file_.Position() < size_ ? size_ - file_.Position() : 0;
}

bool VolumeFiles::NextVolume() {
  if (size_ == 0) return false;
  // The reader derives the next name from the narrow name it was given.
  std::string narrow = WideToConsole(current_);
  if (narrow.empty() || narrow.size() >= static_cast<size_t>(kMaxPath)) return false;
  char next[kMaxPath];
  std::memcpy(next, narrow.c_str(), narrow.size() + 1);
  std::u16string name;
  if (!MakeNextVolumeName(next, oldNames_) || !ArgumentToWide(next, &name)) return false;
  // A name already used ends the sequence with failure rather than creating that file again.
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) return false;
  volumeStart_ += file_.Position();
  if (!file_.Close()) return false;
  current_ = name;
  if (!file_.Create(current_)) return false;
  names_.push_back(name);
  return true;
}

bool VolumeFiles::Close() { return file_.Close(); }

void VolumeFiles::RemoveAll() {
  file_.Close();
  for (const std::u16string& name : names_) plat::RemoveFileW(name.c_str());
}

}  // namespace tavpack
