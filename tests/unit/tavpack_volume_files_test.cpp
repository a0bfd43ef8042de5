// The volume options and the volume files: sizes with their suffixes, the
// first volume's name, and the files that follow it named as the reader
// derives them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/volumes.h"
#include "tavpack/cli/options.h"
#include "tavpack/cli/volume_files.h"
#include "temp_dir.h"
#include "unit/tavpack_blocks.h"
#include "util/types.h"

namespace {

using tavpack::FirstVolumeName;
using tavpack::ParseVolumeSize;
using tavpack::VolumeFiles;

// ParseVolumeSize takes a decimal number with an optional single suffix k, M or g, each a power of
// 1024: "3M" gives 3 << 20 = 3145728.
TEST(TavpackVolumeFiles, SizesTakeTheirSuffixes) {
  uint64_t size = 0;
  EXPECT_TRUE(ParseVolumeSize("4096", &size));
  EXPECT_EQ(size, 4096u);
  EXPECT_TRUE(ParseVolumeSize("4k", &size));
  EXPECT_EQ(size, 4096u);
  EXPECT_TRUE(ParseVolumeSize("3M", &size));
  EXPECT_EQ(size, 3u << 20);
  EXPECT_TRUE(ParseVolumeSize("5g", &size));
  EXPECT_EQ(size, 5ull << 30);
  // Refused: no digits, extra letters or spaces, a sign, an unknown suffix, a number too large for
  // 64 bits, and 17179869184g, which is 2^34 GiB = 2^64 bytes and overflows once scaled.
  for (const char* bad : {"", "k", "4kb", "4 k", "-4k", "4t", "99999999999999999999",
                          "17179869184g"}) {
    EXPECT_FALSE(ParseVolumeSize(bad, &size)) << bad;
  }
}

TEST(TavpackVolumeFiles, OptionsRefuseSmallSizesAndStrayNaming) {
  // The lambda puts a program name in front as argv[0] and drops the error text; only the result
  // kind is checked.
  auto parse = [](std::vector<const char*> args, tavpack::Options* options) {
    args.insert(args.begin(), "tavpack");
    std::string error;
    return tavpack::ParseOptions(static_cast<int>(args.size()), args.data(), options, &error);
  };
  tavpack::Options options;
  ASSERT_EQ(parse({"-v", "4k", "-o", "a.tav", "in"}, &options), tavpack::ParseResult::kRun);
  EXPECT_EQ(options.volumeSize, 4096u);
  EXPECT_FALSE(options.oldVolumeNames);
  ASSERT_EQ(parse({"--volume-size=1m", "--old-volume-names", "-o", "a.tav", "in"}, &options),
            tavpack::ParseResult::kRun);
  EXPECT_EQ(options.volumeSize, 1u << 20);
  EXPECT_TRUE(options.oldVolumeNames);
  // 4095 is refused while 4k is taken, so the smallest volume is 4096 bytes; "3k" (3072) is
  // refused for the same reason.
  EXPECT_EQ(parse({"-v", "4095", "-o", "a.tav", "in"}, &options), tavpack::ParseResult::kError);
  EXPECT_EQ(parse({"-v", "3k", "-o", "a.tav", "in"}, &options), tavpack::ParseResult::kError);
  EXPECT_EQ(parse({"-v", "lots", "-o", "a.tav", "in"}, &options), tavpack::ParseResult::kError);
  // Asking for old volume names without a volume size is an error.
  EXPECT_EQ(parse({"--old-volume-names", "-o", "a.tav", "in"}, &options),
            tavpack::ParseResult::kError);
}

// With new names ".part1" goes before the extension, and a leaf with no extension gets
// ".part1.tav"; the dot in "dir.v2" is in a folder, not the leaf. With old names the first volume
// keeps the output name.
TEST(TavpackVolumeFiles, FirstNames) {
  EXPECT_EQ(FirstVolumeName(u"out/name.tav", false), u"out/name.part1.tav");
  EXPECT_EQ(FirstVolumeName(u"setup.exe", false), u"setup.part1.exe");
  EXPECT_EQ(FirstVolumeName(u"dir.v2/name", false), u"dir.v2/name.part1.tav");
  EXPECT_EQ(FirstVolumeName(u"name.tav", true), u"name.tav");
  EXPECT_EQ(FirstVolumeName(u"setup.exe", true), u"setup.exe");
}

// The names of count volumes written for output, in order, each checked to
// be what the reader derives from the one before.
std::vector<std::string> WriteVolumes(const std::string& output, bool oldNames, int count) {
  // Each volume here gets one byte, so NextVolume is called explicitly to move on.
  VolumeFiles files(4096, oldNames);
  EXPECT_TRUE(files.Create(std::u16string(output.begin(), output.end())));
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // Current is read before the write, so names[i] is the file that volume i goes to.
    const std::u16string& current = files.Current();
    names.emplace_back(current.begin(), current.end());
    EXPECT_TRUE(files.Write("x", 1));
    if (i + 1 < count) {
      EXPECT_TRUE(files.NextVolume());
    }
  }
  EXPECT_TRUE(files.Close());
  // Each name must be what MakeNextVolumeName derives from the one before it; kMaxPath bounds the
  // buffer the name is copied into.
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    char next[kMaxPath];
    std::strcpy(next, names[i].c_str());
    EXPECT_TRUE(MakeNextVolumeName(next, oldNames));
    EXPECT_EQ(names[i + 1], next);
  }
  for (const std::string& name : names) EXPECT_TRUE(std::filesystem::exists(name)) << name;
  return names;
}

// Keeps only the file name, so the checks don't depend on the temporary folder.
std::string Leaf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

TEST(TavpackVolumeFiles, VolumesAreNamedAsTheReaderFindsThem) {
  TempDir dir;
  // Eleven volumes reach a two-digit part number, part10.
  std::vector<std::string> names = WriteVolumes(dir.File("a.tav"), false, 11);
  EXPECT_EQ(Leaf(names[0]), "a.part1.tav");
  EXPECT_EQ(Leaf(names[9]), "a.part10.tav");
  names = WriteVolumes(dir.File("setup.exe"), false, 3);
  EXPECT_EQ(Leaf(names[0]), "setup.part1.exe");
  // Only the first volume keeps ".exe"; the ones after it take ".tav".
  EXPECT_EQ(Leaf(names[1]), "setup.part2.tav");
  names = WriteVolumes(dir.File("b.tav"), true, 12);
  EXPECT_EQ(Leaf(names[0]), "b.tav");
  // With old names the first volume is the output name, the second ends in .t00, and the twelfth
  // in .t10.
  EXPECT_EQ(Leaf(names[1]), "b.t00");
  EXPECT_EQ(Leaf(names[11]), "b.t10");
  names = WriteVolumes(dir.File("setup2.exe"), true, 2);
  // An .exe output with old names also goes on with .t00.
  EXPECT_EQ(Leaf(names[1]), "setup2.t00");
}

TEST(TavpackVolumeFiles, RoomRewritesAndRemoval) {
  TempDir dir;
  std::string output = dir.File("r.tav");
  VolumeFiles files(4096, false);
  ASSERT_TRUE(files.Create(std::u16string(output.begin(), output.end())));
  std::vector<uint8_t> block(4000, 1);
  ASSERT_TRUE(files.Write(block.data(), block.size()));
  // Room is the volume size less what has been written: 4096 - 4000 = 96.
  EXPECT_EQ(files.Room(), 96u);
  // A write larger than Room fails instead of spilling into the next volume.
  EXPECT_FALSE(files.Write(block.data(), 97));
  ASSERT_TRUE(files.Write(block.data(), 96));
  EXPECT_EQ(files.Room(), 0u);
  // Position 10 is still inside the open first volume, so it can be rewritten.
  EXPECT_TRUE(files.CanRewrite(10));
  ASSERT_TRUE(files.NextVolume());
  // Positions count over all volumes, so the second volume starts at 4096.
  EXPECT_EQ(files.Position(), 4096u);
  // After NextVolume the first volume is closed: 4095 can't be rewritten, and Seek to 10 fails.
  EXPECT_FALSE(files.CanRewrite(4095));
  EXPECT_FALSE(files.Seek(10));
  ASSERT_TRUE(files.Write(block.data(), 10));
  // Seeking back to 4096 and writing "yy" overwrites the first two bytes of the second volume; its
  // file stays 10 bytes long.
  ASSERT_TRUE(files.Seek(4096));
  ASSERT_TRUE(files.Write("yy", 2));
  EXPECT_EQ(files.Position(), 4098u);
  EXPECT_EQ(files.Count(), 2u);
  ASSERT_TRUE(files.Close());
  std::vector<uint8_t> second = tavpack_test::ReadFileBytes(dir.File("r.part2.tav"));
  ASSERT_EQ(second.size(), 10u);
  EXPECT_EQ(second[0], 'y');
  EXPECT_EQ(tavpack_test::ReadFileBytes(dir.File("r.part1.tav")).size(), 4096u);
  // RemoveAll deletes every volume file created, here both parts.
  files.RemoveAll();
  EXPECT_FALSE(std::filesystem::exists(dir.File("r.part1.tav")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("r.part2.tav")));
}

TEST(TavpackVolumeFiles, OneFileWithoutASize) {
  TempDir dir;
  std::string output = dir.File("single.tav");
  // Size 0 means one file with no limit: Room reports UINT64_MAX and NextVolume fails.
  VolumeFiles files(0, false);
  ASSERT_TRUE(files.Create(std::u16string(output.begin(), output.end())));
  EXPECT_EQ(files.Room(), UINT64_MAX);
  EXPECT_FALSE(files.NextVolume());
  ASSERT_TRUE(files.Close());
  // Without a size the file keeps the output name itself, with no ".part1".
  EXPECT_TRUE(std::filesystem::exists(output));
}

}  // namespace
