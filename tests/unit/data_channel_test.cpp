#include "extract/data_channel.h"

#include <gtest/gtest.h>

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
    channel.Reset();
    channel.SetEndpoints(&archive, nullptr);
    channel.packedRemaining = static_cast<int64_t>(payload.size());
    channel.archiveLength = archive.Length();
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
  DataChannel channel;
};

TEST_F(DataChannelTest, ResetGivesTheStartValues) {
  channel.memoryOutput = channel.noOutput = channel.unpackOnly = true;
  channel.packedRemaining = channel.packedRead = channel.archiveLength = 9;
  channel.unpackedCrc = channel.packedCrc = channel.fileCipherVersion = 7;
  channel.continuesInNextVolume = channel.volumeSwitchFailed = true;
  FakeFileCipher cipher;
  channel.cipher = &cipher;
  channel.Reset();
  EXPECT_FALSE(channel.memoryOutput || channel.noOutput || channel.unpackOnly);
  EXPECT_FALSE(channel.continuesInNextVolume || channel.volumeSwitchFailed);
  EXPECT_EQ(channel.packedRemaining + channel.packedRead + channel.archiveLength, 0);
  EXPECT_EQ(channel.unpackedCrc, kCrcInit);
  EXPECT_EQ(channel.packedCrc, kCrcInit);
  EXPECT_EQ(channel.fileCipherVersion, 0u);
  EXPECT_EQ(channel.source, nullptr);
  EXPECT_EQ(channel.cipher, &cipher);  // the cipher is the channel's for good
}

TEST_F(DataChannelTest, EndpointsReplaceOnlyWhatIsGiven) {
  DiskFile out;
  channel.SetEndpoints(&archive, &out);
  channel.SetEndpoints(nullptr, nullptr);
  EXPECT_EQ(channel.source, &archive);
  EXPECT_EQ(channel.destination, &out);
}

TEST_F(DataChannelTest, ZeroByteReadOnlyReportsProgress) {
  Prepare("0123456789");
  int64_t before = archive.Tell();
  size_t progress = ui.progress.size();
  EXPECT_EQ(Read(0), "");
  EXPECT_EQ(archive.Tell(), before);
  EXPECT_EQ(channel.packedRead, 0);
  EXPECT_EQ(channel.packedRemaining, 10);
  EXPECT_EQ(ui.progress.size(), progress + 1);
}

TEST_F(DataChannelTest, ReadsStopAtThePackedSize) {
  Prepare("0123456789");
  EXPECT_EQ(Read(4), "0123");
  EXPECT_EQ(Read(64), "456789");
  EXPECT_EQ(Read(64), "");  // exhausted
  EXPECT_EQ(channel.packedRead, 10);
  EXPECT_EQ(channel.packedRemaining, 0);
  // Progress counts from the block's position in the archive.
  EXPECT_EQ(ui.progress.back(),
            (archive.currentBlockPosition + 10) * 100 / static_cast<uint64_t>(archive.Length()));
}

TEST_F(DataChannelTest, ClosedSourceFails) {
  Prepare("0123456789");
  archive.Close();
  EXPECT_EQ(Read(16), "<failed>");
  channel.source = nullptr;
  EXPECT_EQ(Read(16), "<failed>");
}

// The packed CRC belongs to a part that goes on in the next volume: its
// header holds that part's CRC for the switch to check.
TEST_F(DataChannelTest, PackedCrcOnlyForPartsThatContinue) {
  for (uint16_t flags : {0x0000, 0x0002}) {
    SCOPED_TRACE(flags);
    Prepare("packed bytes", flags);
    EXPECT_EQ(Read(64), "packed bytes");
    EXPECT_EQ(channel.packedCrc, flags ? Register("packed bytes") : kCrcInit);
  }
  // A check header given to the channel decides instead of the file header.
  Prepare("packed bytes", 0x0002);
  FileBlock sub;
  ClearFileBlock(&sub);
  channel.checkHeader = &sub;
  Read(64);
  EXPECT_EQ(channel.packedCrc, kCrcInit);
}

TEST_F(DataChannelTest, MissingNextVolumeFailsTheRead) {
  Prepare("first part", 0x0002);
  channel.continuesInNextVolume = true;
  EXPECT_EQ(Read(64), "<failed>");
  EXPECT_TRUE(channel.volumeSwitchFailed);
  EXPECT_EQ(Errors(), Lines({"The required volume is absent"}));
  EXPECT_TRUE(archive.IsOpen());
}

TEST_F(DataChannelTest, MemoryOutputDropsABlockThatDoesNotFit) {
  uint8_t memory[9] = {};
  channel.SetMemoryOutput(memory, 8);
  Write("abcde");
  Write("FGHI");  // 4 bytes, 3 left: dropped whole
  Write("xyz");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 8), "abcdexyz");
  EXPECT_EQ(channel.memoryRoom, 0u);
  EXPECT_EQ(channel.unpackedCrc, Register("abcdeFGHIxyz"));  // the dropped block counts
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
    channel.Reset();
    channel.SetEndpoints(nullptr, &out);
    channel.noOutput = c.noOutput;
    channel.unpackOnly = c.unpackOnly;
    Write("data");
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadWholeFile(path), c.written);
    EXPECT_EQ(channel.unpackedCrc, c.crcCounted ? Register("data") : kCrcInit);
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
    channel.SetEndpoints(nullptr, &out);
    channel.CopyStored(c.size);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadWholeFile(path), c.written);
    EXPECT_EQ(channel.packedRemaining, 0);
    EXPECT_EQ(channel.unpackedCrc, Register(c.written));
  }
}

TEST_F(DataChannelTest, DecryptionInWholeBlocks) {
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string plain = "twenty plain bytes!!";
  std::string packed = FakeCipher::Encrypt(plain, "pw", salt, true);  // 32 bytes
  Prepare(packed.substr(0, 20));  // a cut entry: the last read is not whole blocks
  FakeFileCipher cipher;
  channel.cipher = &cipher;
  channel.SetDecryption("pw", 36, true, salt);
  EXPECT_EQ(channel.fileCipherVersion, 36u);
  EXPECT_TRUE(cipher.saltGiven);
  EXPECT_EQ(cipher.inner.lastPassword, "pw");
  EXPECT_TRUE(cipher.inner.lastVariant36);
  EXPECT_EQ(Read(32).substr(0, 16), plain.substr(0, 16));
  // 20 bytes delivered, 32 decrypted: the count rounded up to whole blocks.
  EXPECT_EQ(cipher.lengths, std::vector<int>({32}));
}

TEST_F(DataChannelTest, DecryptionSwitches) {
  FakeFileCipher cipher;
  channel.cipher = &cipher;
  channel.SetDecryption("", 29, false, nullptr);
  EXPECT_EQ(channel.fileCipherVersion, 0u);  // no password: no decryption
  channel.SetDecryption("pw", 0, false, nullptr);
  EXPECT_EQ(channel.fileCipherVersion, 0u);  // version 0: off
  channel.SetDecryption("pw", 20, false, nullptr);
  EXPECT_EQ(channel.fileCipherVersion, 20u);  // recorded, but no key for old versions
  EXPECT_EQ(cipher.inner.keyings, 0);
  channel.SetDecryption("pw", 29, false, nullptr);
  EXPECT_EQ(cipher.inner.keyings, 1);
  EXPECT_FALSE(cipher.saltGiven);
}

// Encrypted data that nobody can decrypt is never handed on as it is.
TEST_F(DataChannelTest, EncryptedDataWithoutCipherFails) {
  Prepare(std::string(32, 'c'));
  channel.SetDecryption("pw", 29, false, nullptr);
  EXPECT_EQ(Read(32), "<failed>");
  EXPECT_EQ(Read(32), "");  // the end of the data is still the end
}

}  // namespace
