// A fresh folder below the system's temporary folder for one test, removed
// with everything in it when the test ends. Built on the platform layer only,
// so the same tests run on the host and under Wine.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"

class TempFolder {
 public:
  TempFolder() {
    char temp[kMaxPath];
    if (!plat::TempFolderA(temp, sizeof(temp))) return;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
      char unique[32];
      std::snprintf(unique, sizeof(unique), "tavtest-%08x-%u",
                    static_cast<unsigned>(plat::CurrentFileTime() / 10000) ^ plat::TickCount(),
                    ++counter);
      std::string name = std::string(temp) + unique;
      if (plat::MakeDirectoryA(name.c_str())) {
        path_ = name;
        return;
      }
    }
  }
  ~TempFolder() {
    if (!path_.empty()) RemoveTree(path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  // The folder itself, or a name inside it ("a\\b" style).
  const std::string& path() const { return path_; }
  std::string Path(const char* relative) const { return path_ + "\\" + relative; }

  // A file with the given contents.
  bool WriteFile(const std::string& name, const char* contents) const {
    plat::FileHandle h = plat::OpenFileA(name.c_str(), plat::kGenericWrite, 0,
                                         plat::kCreateAlways, 0);
    if (h == plat::kInvalidHandle) return false;
    uint32_t size = static_cast<uint32_t>(std::strlen(contents));
    uint32_t done = 0;
    bool ok = plat::WriteHandle(h, contents, size, &done) && done == size;
    return plat::CloseFileHandle(h) && ok;
  }

  // The contents of a file ("" when it cannot be read).
  static std::string ReadFile(const std::string& name) {
    std::string contents;
    plat::FileHandle h = plat::OpenFileA(name.c_str(), plat::kGenericRead, plat::kShareRead,
                                         plat::kOpenExisting, 0);
    if (h == plat::kInvalidHandle) return contents;
    char buffer[4096];
    uint32_t done = 0;
    while (plat::ReadHandle(h, buffer, sizeof(buffer), &done) && done > 0) {
      contents.append(buffer, done);
    }
    plat::CloseFileHandle(h);
    return contents;
  }

 private:
  static void RemoveTree(const std::string& folder) {
    plat::FindData data;
    plat::SearchHandle h = plat::FindFirstA((folder + "\\*").c_str(), &data);
    if (h != plat::kInvalidSearch) {
      do {
        if (std::strcmp(data.name, ".") == 0 || std::strcmp(data.name, "..") == 0) continue;
        std::string child = folder + "\\" + data.name;
        plat::SetAttributesA(child.c_str(), 0);
        if (data.attributes & plat::kAttrDirectory) {
          RemoveTree(child);
        } else {
          plat::RemoveFileA(child.c_str());
        }
      } while (plat::FindNextA(h, &data));
      plat::FindEnd(h);
    }
    plat::SetAttributesA(folder.c_str(), 0);
    plat::RemoveDirectoryPathA(folder.c_str());
  }

  std::string path_;
};
