#include "extract/data_channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/archive_file.h"
#include "archive_fixture.h"
#include "fake_file_cipher.h"
#include "util/crc32.h"

namespace {

class DataChannelTest : public ArchiveTest {
 protected:
  // Opens an archive with one stored file of that payload and leaves it at
  // the payload; the channel reads it.
  void Prepare(const std::string& payload, uint16_t flags = 0) {
    testarc::Entry e = testarc::File("f.bin", payload);
    e.flags = flags;
    if (archive.IsOpen()) archive.Close();
    ASSERT_TRUE(Open(archive, ArchiveBytes({testarc::Block(e), testarc::EndBlock()})));
    ASSERT_GT(archive.ReadNextHeader(), 0u);
    entry = ChannelEntry();
    entry.source = &archive;
    entry.packedSize = static_cast<int64_t>(payload.size());
    channel.SetProgressTotal(archive.Length());
    channel.Begin(entry);
  }
  std::string Read(int count) {
    std::string buffer(static_cast<size_t>(count) + 16, '\0');
    int n = channel.ReadPacked(reinterpret_cast<uint8_t*>(&buffer[0]), count);
    return n < 0 ? "<failed>" : buffer.substr(0, static_cast<size_t>(n));
  }
  void Write(const std::string& data) {
    channel.WriteUnpacked(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  }
  static uint32_t Register(const std::string& data) {
    return Crc32Update(kCrcInit, data.data(), data.size());
  }

  ArchiveFile archive;
  ChannelEntry entry;
  DataChannel channel;
};

// Every pass starts afresh, whatever the one before left; End lets go of the
// endpoints but keeps the cipher.
TEST_F(DataChannelTest, BeginStartsAfreshEndLetsGo) {
  FakeFileCipher cipher;
  channel.SetCipher(&cipher);
  const uint8_t salt[8] = {};
  Prepare(FakeCipher::Encrypt("sixteen bytes!!!", "pw", salt, false), 0x0004);  // encrypted
  archive.fileHeader.version = 29;
  entry.password = "pw";
  channel.Begin(entry);
  EXPECT_EQ(channel.CipherVersion(), 29u);
  EXPECT_EQ(Read(16), "sixteen bytes!!!");
  Write("abc");
  EXPECT_EQ(channel.PackedRead(), 16);
  channel.End();
  EXPECT_EQ(Read(16), "<failed>");  // no source any more
  EXPECT_EQ(channel.PackedRead(), 0);
  EXPECT_EQ(channel.UnpackedCrc(), kCrcInit);
  EXPECT_EQ(channel.PackedCrc(), kCrcInit);
  EXPECT_EQ(channel.CipherVersion(), 0u);
  EXPECT_FALSE(channel.VolumeSwitchFailed());
  Prepare("plain");
  EXPECT_EQ(channel.CipherVersion(), 0u);
  EXPECT_EQ(Read(16), "plain");  // the cipher stays, unused
  EXPECT_EQ(cipher.lengths, std::vector<int>({16}));
}

TEST_F(DataChannelTest, ZeroByteReadOnlyReportsProgress) {
  Prepare("0123456789");
  int64_t before = archive.Tell();
  size_t progress = ui.progress.size();
  EXPECT_EQ(Read(0), "");
  EXPECT_EQ(archive.Tell(), before);
  EXPECT_EQ(channel.PackedRead(), 0);
  EXPECT_EQ(channel.PackedRemaining(), 10);
  EXPECT_EQ(ui.progress.size(), progress + 1);
}

TEST_F(DataChannelTest, ReadsStopAtThePackedSize) {
  Prepare("0123456789");
  EXPECT_EQ(Read(4), "0123");
  EXPECT_EQ(Read(64), "456789");
  EXPECT_EQ(Read(64), "");  // exhausted
  EXPECT_EQ(channel.PackedRead(), 10);
  EXPECT_EQ(channel.PackedRemaining(), 0);
  // Progress counts from the block's position in the archive.
  EXPECT_EQ(ui.progress.back(),
            (archive.currentBlockPosition + 10) * 100 / static_cast<uint64_t>(archive.Length()));
}

TEST_F(DataChannelTest, ClosedSourceFails) {
  Prepare("0123456789");
  archive.Close();
  EXPECT_EQ(Read(16), "<failed>");
}

// The packed CRC belongs to a part that goes on in the next volume: its
// header holds that part's CRC for the switch to check.
TEST_F(DataChannelTest, PackedCrcOnlyForPartsThatContinue) {
  for (uint16_t flags : {0x0000, 0x0002}) {
    SCOPED_TRACE(flags);
    Prepare("packed bytes", flags);
    // Short of the part's end: a part that continues would switch there.
    EXPECT_EQ(Read(6), "packed");
    EXPECT_EQ(channel.PackedCrc(), flags ? Register("packed") : kCrcInit);
  }
  // A header given with the entry decides instead of the file header.
  Prepare("packed bytes", 0x0002);
  FileBlock sub;
  ClearFileBlock(&sub);
  entry.header = &sub;
  channel.Begin(entry);
  Read(6);
  EXPECT_EQ(channel.PackedCrc(), kCrcInit);
}

TEST_F(DataChannelTest, MissingNextVolumeFailsTheRead) {
  Prepare("first part", 0x0002);
  EXPECT_EQ(Read(64), "<failed>");
  EXPECT_TRUE(channel.VolumeSwitchFailed());
  // Even data that matches its CRC field is not the entry's.
  EXPECT_FALSE(channel.DataMatches(~kCrcInit));
  EXPECT_EQ(Errors(), Lines({"The required volume is absent"}));
  EXPECT_TRUE(archive.IsOpen());
}

// Before the switch the finished part's packed data is checked against its
// CRC field; a mismatch is only reported. Versions before 20 and the field
// all ones mean there is nothing to check.
TEST_F(DataChannelTest, PackedCrcOfTheFinishedPartIsChecked) {
  struct Case {
    uint8_t version;
    uint32_t dataCrc;
    bool reported;
  };
  const uint32_t right = ~Register("first part");
  const Case cases[] = {
      {29, right, false}, {29, right ^ 1, true}, {19, right ^ 1, false}, {29, 0xFFFFFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ui.lines.clear();
    Prepare("first part", 0x0002);
    archive.fileHeader.version = c.version;
    archive.fileHeader.dataCrc = c.dataCrc;
    EXPECT_EQ(Read(64), "<failed>");
    Lines expected;
    if (c.reported) expected.push_back("Packed data CRC failed in f.bin");
    expected.push_back("The required volume is absent");
    EXPECT_EQ(Errors(), expected);
  }
}

TEST_F(DataChannelTest, MemoryOutputDropsABlockThatDoesNotFit) {
  uint8_t memory[9] = {};
  entry.toMemory = true;
  entry.memory = memory;
  entry.memorySize = 8;
  channel.Begin(entry);
  Write("abcde");
  Write("FGHI");  // 4 bytes, 3 left: dropped whole
  Write("xyz");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 8), "abcdexyz");
  EXPECT_EQ(channel.MemoryDelivered(), 8u);
  EXPECT_EQ(channel.UnpackedCrc(), Register("abcdeFGHIxyz"));  // the dropped block counts
}

TEST_F(DataChannelTest, OutputModes) {
  struct Case {
    bool noOutput, unpackOnly;
    std::string written;
    bool crcCounted;
  };
  const Case cases[] = {
      {false, false, "data", true}, {true, false, "", true}, {true, true, "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.noOutput + 2 * c.unpackOnly);
    std::string path = dir.File("out.bin");
    DiskFile out;
    ASSERT_TRUE(out.Create(path.c_str(), nullptr));
    entry = ChannelEntry();
    entry.destination = &out;
    entry.noOutput = c.noOutput;
    entry.unpackOnly = c.unpackOnly;
    channel.Begin(entry);
    Write("data");
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadWholeFile(path), c.written);
    EXPECT_EQ(channel.UnpackedCrc(), c.crcCounted ? Register("data") : kCrcInit);
  }
}

TEST_F(DataChannelTest, CopyStoredWritesAtMostTheSizeAndReadsAll) {
  struct Case {
    int64_t size;
    std::string written;
  };
  std::string payload(150000, '\0');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i % 251);
  const Case cases[] = {
      {150000, payload}, {70000, payload.substr(0, 70000)}, {200000, payload}, {0, ""}, {-1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Prepare(payload);
    std::string path = dir.File("copy" + std::to_string(opened) + ".bin");
    DiskFile out;
    ASSERT_TRUE(out.Create(path.c_str(), nullptr));
    entry.destination = &out;
    channel.Begin(entry);
    channel.CopyStored(c.size);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadWholeFile(path), c.written);
    EXPECT_EQ(channel.PackedRemaining(), 0);
    EXPECT_TRUE(channel.DataMatches(~Register(c.written)));
  }
}

// The entry's header says what decrypts: the encrypted flag with the
// version (a version below 29 sets no key), the salt flag, the variant.
TEST_F(DataChannelTest, DecryptionFollowsTheHeader) {
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string plain = "twenty plain bytes!!";
  std::string packed = FakeCipher::Encrypt(plain, "pw", salt, true);  // 32 bytes
  FakeFileCipher cipher;
  channel.SetCipher(&cipher);
  // A cut entry: the last read is not whole blocks.
  Prepare(packed.substr(0, 20), 0x0004);
  archive.fileHeader.start.flags |= 0x0400;  // salt: given here, not in the bytes
  archive.fileHeader.version = 36;
  std::memcpy(archive.fileHeader.salt, salt, sizeof(salt));
  entry.password = "pw";
  channel.Begin(entry);
  EXPECT_EQ(channel.CipherVersion(), 36u);
  EXPECT_TRUE(cipher.saltGiven);
  EXPECT_EQ(cipher.inner.lastPassword, "pw");
  EXPECT_TRUE(cipher.inner.lastVariant36);
  EXPECT_EQ(Read(32).substr(0, 16), plain.substr(0, 16));
  // 20 bytes delivered, 32 decrypted: the count rounded up to whole blocks.
  EXPECT_EQ(cipher.lengths, std::vector<int>({32}));

  struct Case {
    uint16_t flags;
    uint8_t version;
    const char* password;
    uint32_t cipherVersion;
    int keyings;
    int clearings;
  };
  const Case cases[] = {
      {0x0004, 29, "", 0, 0, 0},      // no password: no decryption
      {0x0000, 29, "pw", 0, 0, 0},    // not encrypted
      {0x0004, 20, "pw", 20, 0, 1},   // recorded, but no key for old versions
      {0x0004, 29, "pw", 29, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    FakeFileCipher fresh;
    channel.SetCipher(&fresh);
    Prepare(std::string(32, 'c'), c.flags);
    archive.fileHeader.version = c.version;
    entry.password = c.password;
    channel.Begin(entry);
    EXPECT_EQ(channel.CipherVersion(), c.cipherVersion);
    EXPECT_EQ(fresh.inner.keyings, c.keyings);
    EXPECT_EQ(fresh.clearings, c.clearings);
    EXPECT_FALSE(fresh.saltGiven);
  }
}

// Encrypted data that nobody can decrypt is never handed on as it is.
TEST_F(DataChannelTest, EncryptedDataWithoutCipherFails) {
  channel.SetCipher(nullptr);
  Prepare(std::string(32, 'c'), 0x0004);
  archive.fileHeader.version = 29;
  entry.password = "pw";
  channel.Begin(entry);
  EXPECT_EQ(Read(32), "<failed>");
  EXPECT_EQ(Read(32), "");  // the end of the data is still the end
}

// The channel's own decryptor: an entry of a version that has no key
// (below 29) reads as zeros, never with the key of the entry before it.
TEST_F(DataChannelTest, AVersionBelow29NeverUsesThePreviousKey) {
  Prepare(std::string(32, 'c'), 0x0004);
  archive.fileHeader.version = 29;
  entry.password = "pw";
  channel.Begin(entry);
  EXPECT_NE(Read(32), std::string(32, '\0'));
  Prepare(std::string(32, 'c'), 0x0004);
  archive.fileHeader.version = 26;
  entry.password = "pw";
  channel.Begin(entry);
  EXPECT_EQ(channel.CipherVersion(), 26u);
  EXPECT_EQ(Read(32), std::string(32, '\0'));
}

}  // namespace
