// The settings of one extraction run (or of one archive opened to read its
// comment). The record's defaults are those of the module's extraction:
// extract with paths, nothing preset, security restored, modification times
// set, the archive opened without write sharing.
#pragma once

#include <cstring>

#include "crypt/key_source.h"
#include "util/grow_array.h"
#include "util/types.h"

// A list of zero-terminated names kept one after the other.
class NameList {
 public:
  void Add(const char* name) {
    size_t length = strlen(name) + 1;
    size_t at = text_.Count();
    text_.Add(length);
    memcpy(text_.Data() + at, name, length);
    starts_.Push(at);
  }
  size_t Count() const { return starts_.Count(); }
  const char* Item(size_t i) const { return text_.Data() + starts_[i]; }
  void Clear() {
    text_.SetCount(0);
    starts_.SetCount(0);
  }

 private:
  GrowArray<char> text_;
  GrowArray<size_t> starts_;
};

struct ExtractionSettings {
  char command = 'X';          // extract with the archived paths
  NameList fileMasks;          // matched against every archived name
  NameList archiveNames;       // archives to extract, in order
  char destination[kMaxPath] = {};      // prefix of output names; empty: the current folder
  wchar16 destinationWide[kMaxPath] = {};
  KeySource keys;                       // no password: the first encrypted entry asks
  bool restoreSecurity = true;          // apply "ACL" sub-blocks
  bool openShared = false;              // open the archive with write sharing
  int32_t setModificationTime = 1;
  int32_t setCreationTime = 0;
  int32_t setAccessTime = 0;
  // Told of each security descriptor (stream null) or stream that was
  // passed over because this system's files cannot hold it; null: passed
  // over silently, as the module does on the 95/98 family.
  void (*reportSkippedNtfsData)(const char* hostName, const char* streamUtf8) = nullptr;

  ExtractionSettings() = default;
  ExtractionSettings(const ExtractionSettings&) = delete;
  ExtractionSettings& operator=(const ExtractionSettings&) = delete;
};
