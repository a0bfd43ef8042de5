// The golden archives' headers and comments against their manifest: names
// (narrow and Unicode), sizes, times, attributes, stored data and its CRC,
// the messages of the walk and its exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "archive/archive_file.h"
#include "archive_fixture.h"
#include "extract/comment.h"
#include "mini_json.h"
#include "platform/platform.h"
#include "sha256.h"
#include "tavpack/utf8.h"
#include "util/charset.h"

namespace {

// A non-empty TAV_GOLDEN_DIR in the environment takes the place of the directory fixed at build
// time.
std::string GoldenDir() {
  const char* env = getenv("TAV_GOLDEN_DIR");
  return env != nullptr && *env ? env : TAV_GOLDEN_DIR;
}

std::string ReadGolden(const std::string& name) { return ReadWholeFile(GoldenDir() + "/" + name); }

// Parsed once on first use. The parse result is checked on every call, so a bad manifest fails
// each test that reads it.
const json::Value& Manifest() {
  static json::Value manifest;
  static bool loaded = json::Parse(ReadGolden("manifest.json"), &manifest);
  EXPECT_TRUE(loaded);
  return manifest;
}

// Manifest keys and texts are UTF-8, so the UTF-16 names are converted before comparison.
std::string WideToUtf8(const wchar16* w) { return tavpack::Utf16ToUtf8(std::u16string(w)); }

// The name as the extracted tree shows it: the Unicode form when there is
// one, else the narrow OEM name in the ANSI code page; "/" between parts.
std::string TreePath(const FileBlock& h) {
  std::string path;
  // With flag 0x0200 set the wide name is used. Otherwise the OEM name goes through ANSI and
  // UTF-16, so both branches give a UTF-8 key.
  if (h.start.flags & 0x0200) {
    path = WideToUtf8(h.nameWide);
  } else {
    char ansi[kMaxPath];
    OemToAnsi(h.name, ansi);
    wchar16 wide[kMaxPath];
    EXPECT_GT(plat::MultiByteToWide(plat::kCodePageAnsi, ansi, -1, wide, kMaxPath), 0);
    path = WideToUtf8(wide);
  }
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

// Two lowercase digits per byte, so bytes 0x0A and 0xFF give "0aff", the form used by comment_hex.
std::string Hex(const GrowArray<uint8_t>& a) {
  std::string out;
  char b[3];
  for (size_t i = 0; i < a.Count(); ++i) {
    snprintf(b, sizeof(b), "%02x", a[i]);
    out += b;
  }
  return out;
}

// Zero-padded to match the manifest's "local" text, as in "2011-06-15 10:20:30"; the remainder is
// compared on its own.
std::string LocalTime(const TimeRecord& t) {
  char b[32];
  snprintf(b, sizeof(b), "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
           t.second);
  return b;
}

// Only the first "%s" is replaced, and a format without one comes back unchanged.
std::string Format(const std::string& format, const std::string& arg) {
  std::string out = format;
  size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, arg);
  return out;
}

class GoldenHeaders : public ArchiveTest, public ::testing::WithParamInterface<const char*> {};

// The golden file's size and SHA-256 are checked first, so a changed file fails before any header
// is compared.
TEST_P(GoldenHeaders, MatchTheManifest) {
  const json::Value& c = Manifest()["cases"][GetParam()];
  ASSERT_FALSE(c.IsNull());
  const json::Value& expect = c["expect"];
  const std::string file = c["file"].text;
  const std::string bytes = ReadGolden(file);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(c["size"].Int()));
  ASSERT_EQ(Sha256Hex(bytes), c["sha256"].text);

  const std::string archivePath = GoldenDir() + "/" + file;
  ArchiveFile a;
  ASSERT_TRUE(a.OpenArchive(archivePath.c_str(), nullptr));
  if (file == "sfx_18a00.exe") {
    // The self-extracting case must be recognised with the archive starting at offset 0x18A00 in
    // the file.
    EXPECT_EQ(a.startOffset, 0x18A00);
  }

  GrowArray<uint8_t> comment;
  bool hasComment = ReadArchiveComment(a, &comment);
  if (expect["comment_hex"].IsNull()) {
    EXPECT_FALSE(hasComment);
  } else {
    EXPECT_TRUE(hasComment);
    EXPECT_EQ(Hex(comment), expect["comment_hex"].text);
  }
  // Reading the comment must not set an exit code or log an error.
  EXPECT_EQ(g_errors.exitCode, 0);
  EXPECT_TRUE(Errors().empty());

  const json::Value& tree = expect["tree"];
  std::set<std::string> seen;
  // Blocks of type 0x74 are compared against the tree and every other type is skipped. The walk
  // has to end on a 0x7B block, not on a failed read.
  while (a.ReadNextHeader() != 0 && a.currentBlockType != 0x7B) {
    if (a.currentBlockType != 0x74) {
      a.SkipToNextBlock();
      continue;
    }
    a.NormaliseAttributes();
    const FileBlock& h = a.fileHeader;
    std::string name = TreePath(h);
    SCOPED_TRACE(name);
    seen.insert(name);
    const json::Value& entry = tree[name];
    ASSERT_FALSE(entry.IsNull()) << "not in the manifest";
    EXPECT_EQ(a.IsDirectory(), entry["type"].text == "dir");
    if (entry.Has("attributes")) {
      EXPECT_EQ(h.attributes, static_cast<uint32_t>(entry["attributes"].Int()));
    }
    if (!entry["mtime"].IsNull()) {
      EXPECT_EQ(LocalTime(h.modificationTime), entry["mtime"]["local"].text);
      EXPECT_EQ(h.modificationTime.remainder, static_cast<uint32_t>(entry["mtime"]["remainder_100ns"].Int()));
    }
    if (entry["type"].text == "file") {
      EXPECT_EQ(h.unpackedSize, static_cast<uint64_t>(entry["size"].Int()));
      if (h.method == 0x30) {
        // Method 0x30 entries hold their data as is, just before the next block. For example, with
        // the next block at 200 and 50 packed bytes, the data spans bytes 150 to 199, and both its
        // CRC and its hash are checked.
        int64_t dataStart = a.nextBlockPosition - static_cast<int64_t>(h.packedSize);
        std::string data = bytes.substr(static_cast<size_t>(dataStart), static_cast<size_t>(h.packedSize));
        EXPECT_EQ(testarc::Crc32Of(data), h.dataCrc);
        EXPECT_EQ(Sha256Hex(data), entry["sha256"].text);
      }
    }
    a.SkipToNextBlock();
  }
  EXPECT_EQ(a.currentBlockType, 0x7B);

  // Entries marked implicit in the manifest may have no header of their own; every other entry
  // must have been seen exactly once.
  for (const auto& member : tree.members) {
    if (!member.second["implicit"].boolean) {
      EXPECT_EQ(seen.count(member.first), 1u) << member.first;
    }
  }
  Lines expectedErrors;
  // The remaining messages are built from their manifest format strings and must equal the logged
  // errors in the same order.
  for (const json::Value& m : expect["messages"].items) {
    long long id = m[0].Int();
    if (id == 101 || id == 102) continue;
    expectedErrors.push_back(Format(Manifest()["strings"][std::to_string(id)].text, m[1].text));
  }
  EXPECT_EQ(Errors(), expectedErrors);
  EXPECT_EQ(g_errors.exitCode, expect["exit_code"].Int());
}

INSTANTIATE_TEST_SUITE_P(Archives, GoldenHeaders,
                         ::testing::Values("comment_stored", "comment_utf16", "header_crc_error",
                                           "unicode_compact", "unicode_utf8", "ext_times",
                                           "directories", "zero_length", "stored_basic",
                                           "sfx_18a00"));

}  // namespace
