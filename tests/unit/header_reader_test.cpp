/*
 * Tests for HeaderReader, which pulls header bytes from a source into an array and then parses
 * them. Read adds whatever the source delivers to a count. The getters take little-endian values
 * at a position that advances, and any request that goes past the count gives zeros and sets an
 * overrun flag that stays set. Crc hashes the held bytes from offset two onward. With a cipher,
 * the array fills in whole 16-byte units, and the leftover padding serves later reads. Each test
 * builds a fresh MemorySource and reader, and calls Read before the getters, since the getters see
 * only counted bytes.
 */
#include "archive/header_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "archive_builder.h"
#include "fake_cipher.h"
#include "memory_source.h"

namespace {

// Each int is cut to a char, so values such as 0xFF go in as raw bytes.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

TEST(HeaderReader, GettersAreLittleEndianAndAdvance) {
  // Trace: Get1 takes 0x11, Get2 takes 0x22 0x33 as 0x3322, Get4 takes 0x44..0x77, and GetBytes
  // takes the last three; the position ends at 1+2+4+3 = 10, which equals the count and is not an
  // overrun.
  MemorySource source(Bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA}));
  HeaderReader reader(&source);
  ASSERT_EQ(reader.Read(10), 10u);
  EXPECT_EQ(reader.Get1(), 0x11);
  EXPECT_EQ(reader.Get2(), 0x3322);
  EXPECT_EQ(reader.Get4(), 0x77665544u);
  uint8_t rest[3];
  reader.GetBytes(rest, 3);
  EXPECT_EQ(rest[0], 0x88);
  EXPECT_EQ(rest[2], 0xAA);
  EXPECT_EQ(reader.Position(), 10u);
  EXPECT_FALSE(reader.Overrun());
}

TEST(HeaderReader, ReadAddsWhatTheSourceDelivers) {
  // Read keeps asking the source until it has enough, so Read(7) gets 7 bytes through deliveries
  // of 3, 3 and 1; the second Read finds only 3 bytes left of the 10.
  MemorySource source(std::string(10, 'x'), 3);  // short reads of 3 bytes
  HeaderReader reader(&source);
  EXPECT_EQ(reader.Read(7), 7u);
  EXPECT_EQ(reader.Read(7), 3u);  // the source ends
  EXPECT_EQ(reader.Count(), 10u);
  EXPECT_EQ(reader.Read(5), 0u);
  EXPECT_EQ(reader.Count(), 10u);
}

// Whatever the fields claim, nothing past the count is read: the getters
// give zeros and the overrun is remembered.
TEST(HeaderReader, OverrunGivesZerosAndIsRemembered) {
  // Each case pairs a label with a getter, so one loop checks every width under the same setup.
  struct Case {
    const char* what;
    int (*get)(HeaderReader&);
  };
  const Case cases[] = {
      {"Get1", [](HeaderReader& r) { return static_cast<int>(r.Get1()); }},
      {"Get2", [](HeaderReader& r) { return static_cast<int>(r.Get2()); }},
      {"Get4", [](HeaderReader& r) { return static_cast<int>(r.Get4()); }},
  };
  for (const Case& c : cases) {
    MemorySource source(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    HeaderReader reader(&source);
    reader.Read(4);
    // Skipping exactly to the count is allowed; only the next getter finds no bytes.
    reader.Skip(4);
    EXPECT_FALSE(reader.Overrun()) << c.what;
    EXPECT_EQ(c.get(reader), 0) << c.what;
    EXPECT_TRUE(reader.Overrun()) << c.what;
    EXPECT_EQ(reader.Position(), 4u) << c.what;
  }
  // A field that straddles the end: none of its bytes are taken.
  MemorySource source(Bytes({0xFF, 0xFF, 0xFF}));
  HeaderReader reader(&source);
  reader.Read(3);
  reader.Skip(1);
  // The position is 1 and two bytes remain, so Get4 gives 0 and not a partial value.
  EXPECT_EQ(reader.Get4(), 0u);
  EXPECT_TRUE(reader.Overrun());
}

TEST(HeaderReader, GetBytesFillsZerosPastTheCount) {
  MemorySource source("abc");
  HeaderReader reader(&source);
  reader.Read(10);  // asks for more than there is
  EXPECT_EQ(reader.Count(), 3u);
  char out[6];
  memset(out, 'z', sizeof(out));
  // Three bytes are copied and two zeros follow; out[5] stays 'z', so exactly the requested 5
  // bytes are written.
  reader.GetBytes(out, 5);
  EXPECT_EQ(std::string(out, 6), std::string("abc\0\0z", 6));
  EXPECT_TRUE(reader.Overrun());
}

TEST(HeaderReader, SkipPastTheCountOverruns) {
  MemorySource source("abcd");
  HeaderReader reader(&source);
  reader.Read(4);
  reader.Skip(3);
  EXPECT_FALSE(reader.Overrun());
  // Skip(2) from position 3 would reach 5; it overruns, and the position ends at the count, 4.
  reader.Skip(2);
  EXPECT_TRUE(reader.Overrun());
  EXPECT_EQ(reader.Position(), 4u);
}

TEST(HeaderReader, CrcCoversBytesFromOffsetTwo) {
  std::string header = Bytes({0, 0, 0x74, 0x01, 0x00, 0x0A, 0x00, 'a', 'b', 'c'});
  MemorySource source(header);
  HeaderReader reader(&source);
  reader.Read(header.size());
  // Crc(false) runs from offset 2 to the count, 10, while Crc(true) stops at the position, 8; both
  // equal the low 16 bits of the CRC-32.
  EXPECT_EQ(reader.Crc(false), testarc::Crc32Of(header, 2) & 0xFFFF);
  reader.Skip(8);
  EXPECT_EQ(reader.Crc(true), testarc::Crc32Of(header, 2, 8) & 0xFFFF);
  EXPECT_NE(reader.Crc(true), reader.Crc(false));
}

TEST(HeaderReader, CrcOfTwoBytesOrFewerIsZero) {
  for (size_t held : {0, 1, 2}) {
    MemorySource source(std::string(held, '\x7F'));
    HeaderReader reader(&source);
    reader.Read(held);
    // With two bytes or fewer, nothing lies past offset two, so both forms give 0.
    EXPECT_EQ(reader.Crc(false), 0) << held;
    EXPECT_EQ(reader.Crc(true), 0) << held;
  }
}

// With a cipher the array holds whole 16-byte units; the count grows by what
// was asked for, the padding stays held for the next read.
TEST(HeaderReader, DecryptsWholeUnitsAndKeepsThePadding) {
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::string plain;
  for (int i = 0; i < 40; ++i) plain.push_back(static_cast<char>('A' + i % 26));
  std::string encrypted = FakeCipher::Encrypt(plain, "pw", salt);
  // The 40 plain bytes encrypt to three 16-byte units.
  ASSERT_EQ(encrypted.size(), 48u);
  MemorySource source(encrypted);
  FakeCipher cipher;
  cipher.SetKey("pw", salt, false);
  HeaderReader reader(&source, &cipher);

  // Read(7) decrypts one unit and holds 16; Read(5) brings the count to 12 from that padding;
  // Read(20) uses 4 more to reach 16 and then needs a second unit; Read(8) needs the third.
  EXPECT_EQ(reader.Read(7), 7u);
  EXPECT_EQ(reader.Held(), 16u);
  EXPECT_EQ(source.Position(), 16u);
  EXPECT_EQ(reader.Read(5), 5u);  // from the padding: nothing read
  EXPECT_EQ(source.Position(), 16u);
  EXPECT_EQ(reader.Read(20), 20u);  // 4 from the padding, then one more unit
  EXPECT_EQ(reader.Count(), 32u);
  EXPECT_EQ(reader.Held(), 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.Data()), 32), plain.substr(0, 32));
  EXPECT_EQ(reader.Read(8), 8u);
  EXPECT_EQ(reader.Held(), 48u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reader.Data()), 40), plain);
}

TEST(HeaderReader, DecryptionOfACutUnitAddsOnlyWholeUnits) {
  const uint8_t salt[8] = {};
  std::string encrypted = FakeCipher::Encrypt(std::string(32, 'q'), "pw", salt);
  encrypted.resize(25);  // the second unit is cut
  MemorySource source(encrypted);
  FakeCipher cipher;
  cipher.SetKey("pw", salt, false);
  HeaderReader reader(&source, &cipher);
  EXPECT_EQ(reader.Read(7), 7u);
  // The 25 bytes are one unit plus 9 of a cut one, so only the first unit's remaining 9 are added.
  EXPECT_EQ(reader.Read(20), 9u);  // only the rest of the first unit
  EXPECT_EQ(reader.Count(), 16u);
  EXPECT_EQ(reader.Held(), 16u);
  EXPECT_EQ(reader.Read(1), 0u);
}

TEST(HeaderReader, NothingToDecryptAddsNothing) {
  MemorySource source("");
  FakeCipher cipher;
  HeaderReader reader(&source, &cipher);
  // An empty source with a cipher that has no key set adds nothing, and the CRC is 0.
  EXPECT_EQ(reader.Read(7), 0u);
  EXPECT_EQ(reader.Count(), 0u);
  EXPECT_EQ(reader.Crc(false), 0);
}

}  // namespace
