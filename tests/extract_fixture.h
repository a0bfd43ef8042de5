// Shared setup of the extraction tests: archives written into a fresh
// folder, a destination folder "out" beside them, the scripted front end,
// the process-wide state and the cached password reset, and one call that
// runs a whole extraction.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "crypt/key_source.h"
#include "extract/extractor.h"
#include "platform/platform.h"
#include "util/fs.h"

struct ExtractOptions {
  char command = 'X';
  const char* password = "";
  bool intoCurrentFolder = false;  // destination empty, the process in "out"
};

class ExtractTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    WipeCachedPassword();
    dest = dir.File("out");
    ASSERT_TRUE(plat::MakeDirectoryA(dest.c_str()));
  }
  void TearDown() override {
    WipeCachedPassword();
    ArchiveTest::TearDown();
  }

  // Extracts the archive file into "out"; returns the files attempted.
  uint32_t ExtractFile(const std::string& archivePath, const ExtractOptions& options) {
    ExtractionSettings settings;
    settings.command = options.command;
    settings.fileMasks.Add("*");
    settings.archiveNames.Add(archivePath.c_str());
    settings.keys.password.Set(options.password);
    char previous[kMaxPath] = {};
    if (options.intoCurrentFolder) {
      EXPECT_TRUE(plat::CurrentFolderA(previous, sizeof(previous)));
      EXPECT_TRUE(plat::SetCurrentFolderA(dest.c_str()));
    } else {
      std::strncpy(settings.destination, (dest + "\\").c_str(), kMaxPath - 1);
    }
    Extractor extractor;
    if (cipher != nullptr) extractor.channel.SetCipher(cipher);
    RunExtraction(extractor, settings);
    if (options.intoCurrentFolder) {
      EXPECT_TRUE(plat::SetCurrentFolderA(previous));
    }
    return extractor.filesExtracted;
  }
  uint32_t Extract(const std::string& bytes, const ExtractOptions& options = ExtractOptions()) {
    return ExtractFile(WriteArchive(bytes, "x" + std::to_string(++written) + ".tav"), options);
  }

  // A path below "out"; "\\" in relative becomes "/", which every system
  // and the test's own file calls take.
  std::string Out(const std::string& relative) const {
    std::string path = dest + "/" + relative;
    for (char& c : path) {
      if (c == '\\') c = '/';
    }
    return path;
  }
  bool Exists(const std::string& relative) const {
    return FileExists(Out(relative).c_str(), nullptr);
  }
  std::string Contents(const std::string& relative) const { return ReadWholeFile(Out(relative)); }
  // The destination as a wide name (it is plain ASCII).
  std::u16string WideDest() const { return std::u16string(dest.begin(), dest.end()); }
  void Put(const std::string& relative, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(Out(relative)).parent_path());
    WriteWholeFile(Out(relative), data);
    ASSERT_EQ(ReadWholeFile(Out(relative)), data);
  }
  // Every line of the log, errors marked "!".
  Lines Log() const {
    Lines out;
    for (const auto& line : ui.lines) out.push_back((line.isError ? "!" : "") + line.text);
    return out;
  }

  std::string dest;
  class BlockCipher* cipher = nullptr;  // null: the channel's own decryptor
  int written = 0;
};
