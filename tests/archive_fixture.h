// Shared setup of the archive tests: a fresh folder, a scripted front end
// that captures the log, the process-wide state reset, and helpers to write
// archive bytes and open them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "archive_builder.h"
#include "global_state.h"
#include "scripted_frontend.h"
#include "temp_dir.h"

// Marker, main header and the given blocks.
inline std::string ArchiveBytes(std::initializer_list<std::string> blocks, uint16_t mainFlags = 0) {
  std::string out = testarc::kMarker + testarc::MainBlock(mainFlags);
  for (const std::string& b : blocks) out += b;
  return out;
}

class ArchiveTest : public GlobalStateTest {
 protected:
  std::string WriteArchive(const std::string& bytes, const std::string& name = "a.tav") {
    std::string path = dir.File(name);
    WriteWholeFile(path, bytes);
    return path;
  }
  // Opens the bytes as an archive (damaged main header not accepted). Each
  // call writes a file of its own: an archive still open elsewhere in the
  // test may not be rewritten on Windows.
  bool Open(ArchiveFile& archive, const std::string& bytes, bool enableBroken = false) {
    path = WriteArchive(bytes, "a" + std::to_string(++opened) + ".tav");
    if (!archive.Open(path.c_str(), nullptr, false, false)) return false;
    return archive.RecogniseArchive(enableBroken);
  }
  std::vector<std::string> Errors() const { return ui.ErrorLines(); }
  static std::string Corrupt(const std::string& name) {
    return "The file \"" + name + "\" header is corrupt";
  }

  TempDir dir;
  ScriptedFrontend ui;
  std::string path;
  int opened = 0;
};

using Lines = std::vector<std::string>;
