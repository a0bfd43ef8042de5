// Every golden archive extracted through RunExtraction into an empty
// folder, as the module does it on an NT-class system with "overwrite all"
// in force and no password known (or, for an encrypted case, the manifest's
// password typed at the prompt): the tree (names, sizes, contents, times,
// attributes), the log in order and the exit code must be the manifest's.
// Archives with compressed entries wait for a built-in decoder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "archive/archive_file.h"
#include "extract_fixture.h"
#include "mini_json.h"
#include "sha256.h"
#include "unpack/decompressor.h"
#include "util/charset.h"
#include "util/nt_version.h"
#include "util/paths.h"

namespace {

std::string GoldenDir() {
  const char* env = getenv("TAV_GOLDEN_DIR");
  return env != nullptr && *env ? env : TAV_GOLDEN_DIR;
}

const json::Value& Manifest() {
  static json::Value manifest;
  static bool loaded = json::Parse(ReadWholeFile(GoldenDir() + "/manifest.json"), &manifest);
  EXPECT_TRUE(loaded);
  return manifest;
}

std::string Utf8OfWide(const wchar16* wide) {
  char out[kMaxPath * 4];
  int n = plat::WideToMultiByte(plat::kCodePageUtf8, wide, -1, out, sizeof(out));
  return n > 0 ? std::string(out) : "<unconvertible>";
}

// Log texts are in the ANSI code page; the manifest's are UTF-8.
std::string AnsiOfUtf8(const std::string& text) {
  wchar16 wide[kMaxPath];
  char ansi[kMaxPath * 2];
  if (plat::MultiByteToWide(plat::kCodePageUtf8, text.c_str(), -1, wide, kMaxPath) <= 0 ||
      !WideToAnsi(wide, ansi, sizeof(ansi))) {
    return "<unconvertible>";
  }
  return ansi;
}

std::string Expand(const std::string& format, const std::string& argument) {
  std::string out = format;
  size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, argument);
  return out;
}

struct Found {
  bool isDirectory;
  std::string name, ansiName;  // full names: UTF-8, and ANSI
  std::u16string wideName;
  int64_t size;
  uint32_t attributes;
  TimeRecord modified;
};

// Everything below folder, by relative path with "/" between components.
void Walk(const std::string& folder, const std::u16string& folderWide, size_t prefix,
          std::map<std::string, Found>* out) {
  FileSearch search;
  std::u16string maskWide = folderWide + u"\\*";
  SetMask(&search, (folder + "\\*").c_str(), maskWide.c_str());
  FoundEntry entry;
  while (NextEntry(&search, &entry)) {
    Found f;
    f.isDirectory = entry.isDirectory;
    f.ansiName = entry.name;
    f.wideName = entry.nameWide[0] != 0 ? std::u16string(entry.nameWide) : std::u16string();
    if (f.wideName.empty()) {
      wchar16 wide[kMaxPath];
      AnsiToWide(entry.name, wide, kMaxPath);
      f.wideName = wide;
    }
    f.name = Utf8OfWide(f.wideName.c_str());
    f.size = entry.size;
    f.attributes = entry.attributes;
    f.modified = entry.modified;
    std::string relative = f.name.substr(prefix);
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    if (f.isDirectory) Walk(f.ansiName, f.wideName, prefix, out);
    (*out)[relative] = f;
  }
}

std::string FileContents(const Found& f) {
  DiskFile file;
  if (!file.Open(f.ansiName.c_str(), f.wideName.c_str(), false, false)) return "<unopened>";
  std::string data(static_cast<size_t>(f.size), '\0');
  int n = f.size > 0 ? file.Read(&data[0], static_cast<uint32_t>(f.size)) : 0;
  return n == f.size ? data : "<short>";
}

std::string LocalTime(const TimeRecord& t) {
  char text[32];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Whether an archive holds compressed entries.
bool NeedsDecoder(const std::string& path) {
  ArchiveFile archive;
  archive.reportErrors = false;
  if (!archive.Open(path.c_str(), nullptr, false, false) || !archive.RecogniseArchive(true))
    return false;
  while (archive.ReadNextHeader() != 0) {
    if (archive.currentBlockType == 0x74 && archive.fileHeader.method != 0x30) return true;
    archive.SkipToNextBlock();
  }
  return false;
}

class GoldenExtract : public ExtractTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoldenExtract, MatchesTheManifest) {
  const json::Value& testCase = Manifest()["cases"][GetParam()];
  const json::Value& expect = testCase["expect"];
  std::string archive = GoldenDir() + "/" + testCase["file"].text;
  // (Asked first: the look at an archive with encrypted headers would ask
  // for its password.)
  if (!Decompressor::DecodesVersion(29) && NeedsDecoder(archive)) {
    GTEST_SKIP() << "compressed entries: no decoder built in";
  }
  const bool nt = NtMajorVersion() != 0;
  if (!nt && std::string(GetParam()).find("unicode") == 0) {
    GTEST_SKIP() << "Unicode names are used on NT-class systems only";
  }
  // Only the extraction counts: not what that look at the archive logged.
  ui.lines.clear();
  g_errors.exitCode = 0;
  g_run.overwriteAll = 1;
  const std::string password = expect.Has("password") ? expect["password"].text : "";
  for (int i = 0; i < 8; ++i) ui.passwordAnswers.push_back(password);
  ExtractFile(archive, ExtractOptions());

  Lines expectedLog;
  for (const json::Value& m : expect["messages"].items) {
    const std::string& format = Manifest()["strings"][std::to_string(m[0].Int())].text;
    expectedLog.push_back(Expand(format, AnsiOfUtf8(m[1].text)));
  }
  Lines log;
  for (const auto& line : ui.lines) log.push_back(line.text);
  EXPECT_EQ(log, expectedLog);
  EXPECT_EQ(g_errors.exitCode, expect["exit_code"].Int());

  wchar16 destWide[kMaxPath];
  ASSERT_TRUE(AnsiToWide(dest.c_str(), destWide, kMaxPath));
  std::map<std::string, Found> tree;
  Walk(dest, destWide, Utf8OfWide(destWide).size() + 1, &tree);
  std::map<std::string, bool> expectedNames;
  for (const auto& member : expect["tree"].members) expectedNames[member.first] = true;
  std::map<std::string, bool> foundNames;
  for (const auto& member : tree) foundNames[member.first] = true;
  EXPECT_EQ(foundNames, expectedNames);

  // What each system keeps of the attributes: POSIX only the read-only bit
  // of files; Windows (as Wine shows it) also hidden and system, and on
  // folders all but read-only.
#ifdef _WIN32
  const uint32_t fileMask = 0x17, folderMask = 0x16;
#else
  const uint32_t fileMask = 0x11, folderMask = 0x10;
#endif
  for (const auto& member : expect["tree"].members) {
    SCOPED_TRACE(member.first);
    auto it = tree.find(member.first);
    if (it == tree.end()) continue;
    const Found& f = it->second;
    const json::Value& e = member.second;
    ASSERT_EQ(f.isDirectory, e["type"].text == "dir");
    if (!f.isDirectory) {
      EXPECT_EQ(f.size, e["size"].Int());
      EXPECT_EQ(Sha256Hex(FileContents(f)), e["sha256"].text);
    }
    // Folder times are set on NT-class systems only.
    // The manifest gives the fields as the archive holds them, with a
    // remainder that may pass a second; the file holds the same moment.
    if (!e["mtime"].IsNull() && (nt || !f.isDirectory)) {
      TimeRecord expected = {};
      ASSERT_EQ(std::sscanf(e["mtime"]["local"].text.c_str(), "%u-%u-%u %u:%u:%u", &expected.year,
                            &expected.month, &expected.day, &expected.hour, &expected.minute,
                            &expected.second),
                6);
      expected.remainder = static_cast<uint32_t>(e["mtime"]["remainder_100ns"].Int());
      uint64_t want = 0, have = 0;
      ASSERT_TRUE(RecordToFileTime(expected, &want));
      ASSERT_TRUE(RecordToFileTime(f.modified, &have));
      EXPECT_EQ(have, want) << LocalTime(f.modified) << " + " << f.modified.remainder;
    }
    if (e.Has("attributes") && !e["attributes"].IsNull()) {
      uint32_t mask = f.isDirectory ? folderMask : fileMask;
      // Wine shows names that begin with a dot as hidden, as Unix does.
      if (FileNamePart(f.ansiName.c_str())[0] == '.') mask &= ~0x02u;
      EXPECT_EQ(f.attributes & mask, static_cast<uint32_t>(e["attributes"].Int()) & mask);
    }
  }
}

// In a solid archive an entry that is not written must still pass through
// the decoder: the kept file stays as it was, and every later entry (whose
// data continues the stream) comes out right.
TEST_F(ExtractTest, SolidEntriesKeptByThePolicyAreStillDecoded) {
  const json::Value& tree = Manifest()["cases"]["solid_chain"]["expect"]["tree"];
  Put("a.txt", "kept");
  Put("c.txt", "kept too");
  g_run.skipExisting = 1;
  ExtractFile(GoldenDir() + "/solid_chain.tav", ExtractOptions());
  EXPECT_EQ(Contents("a.txt"), "kept");
  EXPECT_EQ(Contents("c.txt"), "kept too");
  int checked = 0;
  for (const auto& member : tree.members) {
    if (member.first == "a.txt" || member.first == "c.txt" || member.second["type"].text != "file") continue;
    SCOPED_TRACE(member.first);
    EXPECT_EQ(Sha256Hex(Contents(member.first)), member.second["sha256"].text);
    ++checked;
  }
  EXPECT_GE(checked, 4);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(g_errors.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Archives, GoldenExtract,
                         ::testing::Values("comment_packed", "comment_stored", "comment_utf16",
                                           "crypt_files", "crypt_headers_29", "data_crc_error",
                                           "directories", "ext_times", "filter_std_delta",
                                           "filter_std_e8e9", "filter_vm_program",
                                           "header_crc_error", "lz_literals", "lz_long_matches",
                                           "lz_multiblock", "lz_short_rep", "ppm_lz_switch",
                                           "ppm_whole_file", "sfx_18a00",
                                           "solid_chain", "stored_basic", "unicode_compact",
                                           "unicode_utf8", "unsafe_names", "volume_new_names",
                                           "volume_old_names", "zero_length"));

}  // namespace
