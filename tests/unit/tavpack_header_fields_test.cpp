// The header fields volumes and encryption will need: each sets its flag
// and puts its bytes where the reader looks for them, and left at its
// default changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "tavpack/format/archive_writer.h"
#include "unit/tavpack_blocks.h"

namespace {

using tavpack::BuildEndHeader;
using tavpack::BuildFileHeader;
using tavpack::BuildMainHeader;
using tavpack::EndHeader;
using tavpack::FileHeader;
using tavpack::MainHeader;
using tavpack_test::Get16;

// Both sizes are set to 10 so the header carries nonzero size fields. The name goes in narrow, as
// raw bytes.
FileHeader Named(const char* name) {
  FileHeader h;
  h.name.bytes = tavpack_test::Bytes(name);
  h.packedSize = h.unpackedSize = 10;
  return h;
}

// The first two bytes of a header hold the low 16 bits of the CRC32 of everything from byte 2 to
// the end.
bool CrcHolds(const std::vector<uint8_t>& header) {
  return (Crc32(header.data() + 2, header.size() - 2) & 0xFFFF) == Get16(header, 0);
}

TEST(TavpackHeaderFields, SaltFollowsTheNameAndPrecedesTheTimes) {
  FileHeader h = Named("a.txt");
  h.extTimes = {0x00, 0x80};
  std::vector<uint8_t> plain = BuildFileHeader(h);
  h.salt = {1, 2, 3, 4, 5, 6, 7, 8};
  h.encrypted = true;
  std::vector<uint8_t> salted = BuildFileHeader(h);
  // The salt adds exactly kSaltSize bytes, and the header-size field must grow with it.
  ASSERT_EQ(salted.size(), plain.size() + tav::kSaltSize);
  EXPECT_EQ(Get16(salted, tav::kOffsetHeaderSize), salted.size());
  uint16_t flags = static_cast<uint16_t>(Get16(salted, tav::kOffsetFlags));
  EXPECT_EQ(flags & (tav::kFileSalt | tav::kFileEncrypted), tav::kFileSalt | tav::kFileEncrypted);
  // The salt sits right after the fixed part and the five bytes of "a.txt". The last two bytes are
  // still the extended times, so the salt comes before them.
  size_t saltAt = tav::kFileFixedSize + 5;
  EXPECT_EQ(std::vector<uint8_t>(salted.begin() + saltAt, salted.begin() + saltAt + 8), h.salt);
  EXPECT_EQ(std::vector<uint8_t>(salted.end() - 2, salted.end()), h.extTimes);
  EXPECT_TRUE(CrcHolds(salted));
}

TEST(TavpackHeaderFields, ContinuationFlags) {
  FileHeader h = Named("part");
  h.continuedFromPrevious = true;
  // Each continuation flag, set alone, must produce exactly its own bit and no other.
  EXPECT_EQ(Get16(BuildFileHeader(h), tav::kOffsetFlags), tav::kFileContinuedFromPrev);
  h.continuedFromPrevious = false;
  h.continuesInNext = true;
  EXPECT_EQ(Get16(BuildFileHeader(h), tav::kOffsetFlags), tav::kFileContinuesInNext);
}

TEST(TavpackHeaderFields, DefaultsWriteWhatTheyAlwaysWrote) {
  // Default-constructed header structs must produce the same bytes as the older overloads. An end
  // header with no options is only the block start.
  EXPECT_EQ(BuildMainHeader(MainHeader()), BuildMainHeader(false));
  EXPECT_EQ(BuildEndHeader(EndHeader()), BuildEndHeader());
  EXPECT_EQ(BuildEndHeader().size(), tav::kBlockStartSize);
  EXPECT_EQ(Get16(BuildFileHeader(Named("x")), tav::kOffsetFlags), 0u);
}

TEST(TavpackHeaderFields, VolumeFlagsOfTheMainAndEndHeaders) {
  MainHeader main;
  main.volume = true;
  main.newVolumeNames = true;
  std::vector<uint8_t> m = BuildMainHeader(main);
  EXPECT_EQ(Get16(m, tav::kOffsetFlags), tav::kMainVolume | tav::kMainNewVolumeNames);
  EXPECT_EQ(m.size(), tav::kMainHeaderSize);
  EXPECT_TRUE(CrcHolds(m));

  EndHeader end;
  end.nextVolume = true;
  end.hasVolumeNumber = true;
  end.volumeNumber = 0x0102;
  std::vector<uint8_t> e = BuildEndHeader(end);
  // A volume number adds two bytes right after the block start. Here 0x0102 reads back as 0x0102,
  // and the size and CRC fields cover the two extra bytes.
  ASSERT_EQ(e.size(), tav::kBlockStartSize + 2);
  EXPECT_EQ(Get16(e, tav::kOffsetFlags), tav::kEndNextVolume | tav::kEndHasVolumeNumber);
  EXPECT_EQ(Get16(e, tav::kBlockStartSize), 0x0102u);
  EXPECT_EQ(Get16(e, tav::kOffsetHeaderSize), e.size());
  EXPECT_TRUE(CrcHolds(e));
}

}  // namespace
