// What the golden tests read from the manifest, and the names and CRCs they
// compare with it.
#pragma once

#include <string>

#include "golden_lz.h"
#include "mini_json.h"
#include "temp_dir.h"
#include "util/crc32.h"

namespace golden {

// The golden folder's manifest, read once; empty when it cannot be read,
// which fails every check made against it.
inline const json::Value& Manifest() {
  static json::Value manifest;
  static bool loaded = json::Parse(ReadWholeFile(Dir() + "/manifest.json"), &manifest);
  (void)loaded;
  return manifest;
}

// An archived name as the manifest's tree writes it ("/" between parts).
inline std::string TreeName(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

inline uint32_t Crc(const std::string& s) { return Crc32(s.data(), s.size()); }

}  // namespace golden
