// Parsing of hand-built block headers: every field and flag of the file
// header, sub-block, main and end blocks.
#include <gtest/gtest.h>

#include <string>

#include "archive/block_headers.h"
#include "archive/header_reader.h"
#include "archive_builder.h"
#include "memory_source.h"

using testarc::Entry;

namespace {

// Parses one header the way the archive reads it: the block start, then the
// fields. Returns whether the fields overran the header.
struct Parsed {
  // The parsed record. ParseFile clears it before every parse, so a field the header lacks keeps
  // its cleared value. That is why FixedFields can expect zero times, zero salt and empty data.
  FileBlock block;
  // Set when the fields asked for more bytes than the one Read loaded. Only
  // HeaderTooSmallForItsFieldsOverruns and ExtendedTimesCutShortOverrun expect it true.
  bool overrun;
  // These are the reader's CRC from Crc(false) and Crc(true). The tests match crcAll against the
  // stored header CRC. FieldsOnlyCrc shows that crcFields is the one that matches when flag 0x0008
  // is set.
  uint16_t crcAll, crcFields;
};

// The whole header is loaded with one Read before parsing, so Overrun reflects only the header's
// own length. ParseBlockStart must run first because ParseFileBlock takes the start it fills.
void ParseFile(const std::string& header, Parsed* out) {
  MemorySource source(header);
  HeaderReader reader(&source);
  reader.Read(header.size());
  BlockStart start;
  ParseBlockStart(reader, &start);
  // Clearing matters because callers such as LongNamesAreCut reuse one Parsed across two parses.
  // Without it, fields from the earlier header could survive into the later one.
  ClearFileBlock(&out->block);
  ParseFileBlock(reader, start, &out->block);
  out->overrun = reader.Overrun();
  out->crcAll = reader.Crc(false);
  out->crcFields = reader.Crc(true);
}

// Takes header bytes 0 and 1 as a little-endian 16-bit value. For example, bytes 0x34 0x12 give
// 0x1234.
uint16_t StoredCrc(const std::string& header) {
  return static_cast<uint16_t>(static_cast<uint8_t>(header[0]) | (static_cast<uint8_t>(header[1]) << 8));
}

// Compares every part of a TimeRecord. The label tells which of the four times failed.
void ExpectTime(const TimeRecord& t, uint32_t y, uint32_t mo, uint32_t d, uint32_t h, uint32_t mi,
                uint32_t s, uint32_t remainder, const char* what) {
  EXPECT_EQ(t.year, y) << what;
  EXPECT_EQ(t.month, mo) << what;
  EXPECT_EQ(t.day, d) << what;
  EXPECT_EQ(t.hour, h) << what;
  EXPECT_EQ(t.minute, mi) << what;
  EXPECT_EQ(t.second, s) << what;
  EXPECT_EQ(t.remainder, remainder) << what;
}

// The entry's name and contents give nameSize 9 and the data CRC. The other fields are set to
// distinct values so each one can be told apart after parsing.
TEST(FileBlockParse, FixedFields) {
  Entry e = testarc::File("hello.txt", "0123456789");
  e.host = 2;
  e.dosTime = 0x204618E5;
  e.version = 29;
  e.method = 0x33;
  e.attributes = 0x21;
  e.packedLow = 7;
  e.unpackedLow = 10;
  std::string header = testarc::Header(e);
  Parsed p;
  ParseFile(header, &p);
  const FileBlock& b = p.block;
  EXPECT_FALSE(p.overrun);
  EXPECT_EQ(b.start.type, 0x74);
  EXPECT_EQ(b.start.headerSize, header.size());
  EXPECT_EQ(b.start.headerCrc, StoredCrc(header));
  // No 0x0008 flag is set here, so the CRC over the whole header is the one that must equal the
  // stored value.
  EXPECT_EQ(p.crcAll, b.start.headerCrc);
  EXPECT_EQ(b.packedSize, 7u);
  EXPECT_EQ(b.unpackedSize, 10u);
  EXPECT_EQ(b.hostSystem, 2);
  EXPECT_EQ(b.dataCrc, testarc::Crc32Of("0123456789"));
  EXPECT_EQ(b.dosTime, 0x204618E5u);
  EXPECT_EQ(b.version, 29);
  EXPECT_EQ(b.method, 0x33);
  EXPECT_EQ(b.nameSize, 9);
  EXPECT_EQ(b.attributes, 0x21u);
  EXPECT_STREQ(b.name, "hello.txt");
  EXPECT_EQ(b.nameWide[0], 0);
  // 0x204618E5 is decoded with the bit layout built in ExtendedTimes. Bits 25 and up give 16, plus
  // 1980, so 1996. The next fields give month 2, day 6, hour 3 and minute 7. The low five bits are
  // 5, counted in two-second steps, so 10 seconds.
  ExpectTime(b.modificationTime, 1996, 2, 6, 3, 7, 10, 0, "modification");
  // Without flag 0x1000 no extended times are read, so these three stay at their cleared year 0.
  EXPECT_EQ(b.creationTime.year, 0u);
  EXPECT_EQ(b.accessTime.year, 0u);
  EXPECT_EQ(b.archiveTime.year, 0u);
  for (uint8_t s : b.salt) EXPECT_EQ(s, 0);
  EXPECT_EQ(b.data.Count(), 0u);
}

TEST(FileBlockParse, Sizes) {
  struct Case {
    uint16_t flags;
    uint32_t packedLow, unpackedLow, packedHigh, unpackedHigh;
    uint64_t packed, unpacked;
    uint32_t unpackedLowAfter, unpackedHighAfter;
  };
  // Row 3 shows the high parts joined on top: flag 0x0100 with packed 5 and high part 1 gives
  // 0x100000005. In row 2, without 0x0100, an unpacked low of 0xFFFFFFFF means unknown. It becomes
  // 0x7FFFFFFF00000000, and the stored low and high parts are rewritten to 0 and 0x7FFFFFFF.
  const Case cases[] = {
      {0, 5, 6, 0, 0, 5, 6, 6, 0},
      // Size not known: taken as 0x7FFFFFFF00000000.
      {0, 5, 0xFFFFFFFF, 0, 0, 5, 0x7FFFFFFF00000000ull, 0, 0x7FFFFFFF},
      {0x0100, 5, 6, 1, 2, 0x100000005ull, 0x200000006ull, 6, 2},
      // With the high parts present, 0xFFFFFFFF is a size like any other.
      {0x0100, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0xFFFFFFFFull, 0xFFFFFFFFull, 0xFFFFFFFF, 0},
      {0x0100, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFFFFFFFFFFFull,
       0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFF, 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    Entry e;
    e.flags = c.flags;
    e.packedLow = c.packedLow;
    e.unpackedLow = c.unpackedLow;
    e.packedHigh = c.packedHigh;
    e.unpackedHigh = c.unpackedHigh;
    Parsed p;
    ParseFile(testarc::Header(e), &p);
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " unpacked " << c.unpackedLow);
    EXPECT_FALSE(p.overrun);
    EXPECT_EQ(p.block.packedSize, c.packed);
    EXPECT_EQ(p.block.unpackedSize, c.unpacked);
    // The stored low and high parts are checked as well as the joined size. The unknown-size row
    // changes them, not just unpackedSize.
    EXPECT_EQ(p.block.unpackedLow, c.unpackedLowAfter);
    EXPECT_EQ(p.block.unpackedHigh, c.unpackedHighAfter);
  }
}

TEST(FileBlockParse, Names) {
  struct Case {
    const char* what;
    uint16_t flags;
    std::string field;
    std::string narrow;
    std::u16string wide;
    bool unicodeFlagAfter;
  };
  // Narrow names get each '/' turned into a backslash and end at a zero byte. Flag 0x0200 makes
  // the field UTF-8, or, when a zero byte follows the narrow name, a compact encoding of the wide
  // name. The flag is cleared when no wide name results, as in the last two rows.
  const Case cases[] = {
      {"narrow with both separators", 0, "dir/sub\\f.txt", "dir\\sub\\f.txt", u"", false},
      {"narrow cut at a zero byte", 0, std::string("ab\0cd", 5), "ab", u"", false},
      {"UTF-8 with a slash", 0x0200, "Caf\xC3\xA9/na\xC3\xAFve.txt", "Caf\x82\\na\x8Bve.txt",
       u"Caf\u00E9\\na\u00EFve.txt", true},
      {"UTF-8 euro sign", 0x0200, "euro_\xE2\x82\xAC.txt", "", u"euro_\u20AC.txt", true},
      {"compact: four single bytes", 0x0200, std::string("ABC\0\x04\x00xyzw", 10), "ABC", u"xyzw",
       true},
      {"compact: copy of the narrow name with a slash", 0x0200,
       std::string("a/b\0\x00\xC0\x01", 7), "a\\b", u"a\\b", true},
      {"compact: only the high byte", 0x0200, std::string("ABC\0\x04", 5), "ABC", u"", false},
      {"UTF-8 that decodes to nothing", 0x0200, "\x80xyz", "\x80xyz", u"", false},
  };
  for (const Case& c : cases) {
    Entry e;
    e.flags = c.flags;
    e.name = c.field;
    Parsed p;
    ParseFile(testarc::Header(e), &p);
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(p.overrun);
    // An empty expected narrow name means that row does not check it. In the euro row only the
    // wide name is checked.
    if (!c.narrow.empty()) {
      EXPECT_EQ(std::string(p.block.name), c.narrow);
    }
    EXPECT_EQ(std::u16string(p.block.nameWide), c.wide);
    EXPECT_EQ((p.block.start.flags & 0x0200) != 0, c.unicodeFlagAfter);
  }
}

TEST(FileBlockParse, UnmappableUnitsBecomeQuestionMarksInTheNarrowName) {
  Entry e;
  e.flags = 0x0200;
  e.name = "\xE6\x95\xB0.txt";  // one CJK character
  Parsed p;
  ParseFile(testarc::Header(e), &p);
  EXPECT_STREQ(p.block.name, "?.txt");
  EXPECT_EQ(std::u16string(p.block.nameWide), u"\u6570.txt");
}

// A narrow name is cut to 1023 bytes, so 2000 'n' bytes leave 1023.
TEST(FileBlockParse, LongNamesAreCut) {
  Entry e;
  e.name = std::string(2000, 'n');
  Parsed p;
  ParseFile(testarc::Header(e), &p);
  EXPECT_FALSE(p.overrun);
  EXPECT_EQ(std::string(p.block.name), std::string(1023, 'n'));

  // Reusing p is possible only because ParseFile clears the block first. As UTF-8 the name keeps
  // 1022 units, and the narrow name follows the wide one.
  e.flags = 0x0200;  // as UTF-8: decoded with a capacity of 1023, so 1022 units
  ParseFile(testarc::Header(e), &p);
  EXPECT_EQ(std::u16string(p.block.nameWide), std::u16string(1022, u'n'));
  EXPECT_EQ(std::string(p.block.name), std::string(1022, 'n'));
}

// Name bytes past the first 4095 are stepped over: the fields after the
// name still come from their place.
TEST(FileBlockParse, NameOfMoreThan4095BytesKeepsTheFollowingFields) {
  Entry e;
  e.flags = 0x0400;
  e.name = std::string(5000, 'n');
  e.salt = "SALTSALT";
  Parsed p;
  // The name is 5000 bytes, so 905 bytes lie past the first 4095. The salt still reads as
  // "SALTSALT", which shows the parse position moved over those bytes rather than stopping at
  // 4095.
  ParseFile(testarc::Header(e), &p);
  EXPECT_FALSE(p.overrun);
  EXPECT_EQ(p.block.nameSize, 5000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.block.salt), 8), "SALTSALT");
  // The stepped-over name bytes still feed the CRC, since the whole-header CRC matches the stored
  // one.
  EXPECT_EQ(p.crcAll, p.block.start.headerCrc);
}

TEST(FileBlockParse, Attributes) {
  struct Case {
    uint8_t version, host;
    uint16_t flags;
    uint32_t attributes;
    uint16_t dictionaryAfter;
    uint32_t attributesAfter;
  };
  // The flag bits 0xE0 are checked together with the attributes. Below version 20, attribute 0x10
  // sets all of 0xE0 in the flags. Hosts 0 to 5 keep their attributes. From host 6 on, the
  // attributes become 0x10 if all of 0xE0 is set, and 0x20 otherwise, so a partial 0x40 gives
  // 0x20.
  const Case cases[] = {
      {15, 0, 0, 0x10, 0xE0, 0x10},       // early version: a folder
      {19, 2, 0, 0x31, 0xE0, 0x31},
      {15, 0, 0, 0x20, 0x00, 0x20},
      {20, 2, 0, 0x10, 0x00, 0x10},       // from version 20 on the flags tell
      {20, 2, 0xE0, 0x10, 0xE0, 0x10},
      {29, 3, 0, 0x81ED, 0x00, 0x81ED},   // hosts 3 to 5 keep theirs at read time
      {29, 5, 0xE0, 0x41ED, 0xE0, 0x41ED},
      {29, 6, 0, 0x1234, 0x00, 0x20},     // from 6 on: replaced
      {29, 6, 0xE0, 0x1234, 0xE0, 0x10},
      {15, 7, 0, 0x10, 0xE0, 0x10},
      {29, 255, 0x40, 0x10, 0x40, 0x20},
  };
  for (const Case& c : cases) {
    Entry e;
    e.version = c.version;
    e.host = c.host;
    e.flags = c.flags;
    e.attributes = c.attributes;
    Parsed p;
    ParseFile(testarc::Header(e), &p);
    SCOPED_TRACE(testing::Message() << "version " << int(c.version) << " host " << int(c.host)
                                    << " attributes " << c.attributes);
    EXPECT_EQ(p.block.start.flags & 0xE0, c.dictionaryAfter);
    EXPECT_EQ(p.block.attributes, c.attributesAfter);
  }
}

// Sub-blocks are exempt from three changes. Host 6 would replace attribute 0x11, the '/' is not
// converted, and flag 0x0200 stays set though no wide name is produced.
TEST(FileBlockParse, SubBlocksKeepTheirNameAttributesAndFlags) {
  Entry e = testarc::Comment("text", 0x11);
  e.version = 15;
  e.host = 6;
  e.name = "a/b";
  e.flags = 0x0200;
  Parsed p;
  ParseFile(testarc::Header(e), &p);
  EXPECT_STREQ(p.block.name, "a/b");
  EXPECT_EQ(p.block.nameWide[0], 0);
  EXPECT_EQ(p.block.attributes, 0x11u);
  EXPECT_EQ(p.block.start.flags, 0x0200);
}

// With flag 0x0400 the eight salt bytes are read after the name and copied unchanged.
TEST(FileBlockParse, Salt) {
  Entry e;
  e.flags = 0x0400;
  e.salt = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  Parsed p;
  ParseFile(testarc::Header(e), &p);
  EXPECT_FALSE(p.overrun);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.block.salt), 8), e.salt);
}

TEST(FileBlockParse, ExtendedTimes) {
  using testarc::Put2;
  using testarc::Put4;
  // Builds the two-byte flag word little-endian, then appends the bytes it announces.
  auto ext = [](uint16_t flags, std::string rest) {
    std::string s;
    Put2(s, flags);
    return s + rest;
  };
  std::string dos2011;  // 2011-06-15 10:20:30
  // Year 31 after 1980 gives 2011. Month 6, day 15, hour 10 and minute 20 follow. The seconds
  // field 15 counts two-second steps, so 30.
  Put4(dos2011, (31u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u);

  struct Case {
    const char* what;
    std::string field;
    // modification second and remainder; creation year/second/remainder; access, archive year
    uint32_t mSecond, mRemainder;
    uint32_t cYear, cSecond, cRemainder;
    uint32_t aYear, arcYear;
  };
  // Each four-bit group of the flag word describes one time: modification first, then creation,
  // access and archive. Its top bit means present. The next bit adds one second. The low two bits
  // count remainder bytes. Those bytes are placed little-endian at the top of three bytes, so one
  // byte 0x07 gives 0x070000. Modification reuses the header's DOS time, while the other three
  // read their own.
  const Case cases[] = {
      {"F000: one second more, three bytes", ext(0xF000, "\x01\x02\x03"), 11, 0x030201, 0, 0, 0, 0, 0},
      {"9000: one byte, the high one", ext(0x9000, "\x07"), 10, 7u << 16, 0, 0, 0, 0, 0},
      {"A000: two bytes", ext(0xA000, "\x10\x20"), 10, 0x201000, 0, 0, 0, 0, 0},
      {"8000: present, nothing more", ext(0x8000, ""), 10, 0, 0, 0, 0, 0, 0},
      {"C000: one second more", ext(0xC000, ""), 11, 0, 0, 0, 0, 0, 0},
      {"7000: without bit 8 nothing is read", ext(0x7000, ""), 10, 0, 0, 0, 0, 0, 0},
      {"0000: no times", ext(0x0000, ""), 10, 0, 0, 0, 0, 0, 0},
      {"0800: creation time only", ext(0x0800, dos2011), 10, 0, 2011, 30, 0, 0, 0},
      {"0F00: creation with all", ext(0x0F00, dos2011 + "\xAA\xBB\xCC"), 10, 0, 2011, 31, 0xCCBBAA, 0, 0},
      {"88 88: all four", ext(0x8888, dos2011 + dos2011 + dos2011), 10, 0, 2011, 30, 0, 2011, 2011},
  };
  for (const Case& c : cases) {
    Entry e;
    // Flag 0x1000 is what makes the parser read the extended-time field at all.
    e.flags = 0x1000;
    e.extTimes = c.field;
    Parsed p;
    ParseFile(testarc::Header(e), &p);
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(p.overrun);
    EXPECT_EQ(p.crcAll, p.block.start.headerCrc);
    ExpectTime(p.block.modificationTime, 1996, 2, 6, 3, 7, c.mSecond, c.mRemainder, "modification");
    EXPECT_EQ(p.block.creationTime.year, c.cYear);
    if (c.cYear) {
      ExpectTime(p.block.creationTime, 2011, 6, 15, 10, 20, c.cSecond, c.cRemainder, "creation");
    }
    EXPECT_EQ(p.block.accessTime.year, c.aYear);
    EXPECT_EQ(p.block.archiveTime.year, c.arcYear);
  }
}

TEST(FileBlockParse, ExtendedTimesCutShortOverrun) {
  Entry e;
  e.flags = 0x1000;
  // Read little-endian, the flag word is 0xF800. It announces three modification remainder bytes
  // and a creation DOS time, and the header holds none of them.
  e.extTimes = std::string("\x00\xF8", 2);  // creation announced, its DOS time missing
  Parsed p;
  ParseFile(testarc::Header(e), &p);
  EXPECT_TRUE(p.overrun);
}

// With flag 0x0008 the CRC covers the parsed fields only; bytes after them
// are not covered.
TEST(FileBlockParse, FieldsOnlyCrc) {
  Entry e;
  // The extended-time field 0x9000 followed by 0x05 sets the modification remainder to 5 << 16.
  // The trailing bytes lie past every parsed field.
  e.flags = 0x0008 | 0x1000 | 0x0400;
  e.salt = "12345678";
  e.extTimes = std::string("\x00\x90\x05", 3);
  e.trailing = "not covered";
  std::string header = testarc::Header(e);
  Parsed p;
  ParseFile(header, &p);
  EXPECT_FALSE(p.overrun);
  EXPECT_EQ(p.crcFields, StoredCrc(header));
  // The whole-header CRC also covers the trailing bytes, so it must differ from the stored one.
  EXPECT_NE(p.crcAll, StoredCrc(header));
  EXPECT_EQ(p.block.modificationTime.remainder, 5u << 16);
}

TEST(FileBlockParse, SubBlockInHeaderData) {
  struct Case {
    const char* what;
    uint16_t flags;
    std::string subData;
    std::string expectData;
    bool expectOverrun;
  };
  const Case cases[] = {
      {"no data", 0, "", "", false},
      {"stream name", 0, std::string("s\0t\0m\0", 6), std::string("s\0t\0m\0", 6), false},
      {"data before the salt", 0x0400, "abcd", "abcd", false},
      // The size formula ignores the high size fields: the data is cut to
      // what the header holds.
      {"large sizes", 0x0100, "abcdefghij", "abcdefghij", false},
      {"large sizes and salt", 0x0500, "abcdefghij", "abcdefghij", false},
  };
  for (const Case& c : cases) {
    Entry e;
    // Type 0x7A makes this a sub-block, whose data sits after the name and before the salt.
    e.type = 0x7A;
    e.name = "STM";
    e.flags = c.flags;
    e.subData = c.subData;
    e.salt = "SALTsalt";
    Parsed p;
    ParseFile(testarc::Header(e), &p);
    SCOPED_TRACE(c.what);
    // No row here expects an overrun, including the rows with 0x0100 large sizes.
    EXPECT_EQ(p.overrun, c.expectOverrun);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.block.data.Data()), p.block.data.Count()),
              c.expectData);
    if (c.flags & 0x0400) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.block.salt), 8), "SALTsalt");
    }
    EXPECT_EQ(p.crcAll, p.block.start.headerCrc);
  }
}

TEST(FileBlockParse, HeaderTooSmallForItsFieldsOverruns) {
  struct Case {
    const char* what;
    std::string header;
  };
  Entry longName;
  longName.name = "name.txt";
  // The name size claims 200 bytes while the name holds 8, so reading the name runs past the
  // header.
  longName.nameSize = 200;
  std::string fixedCut = testarc::Header(Entry()).substr(0, 20);
  // The two-byte value at offset 5 is set to 20, the cut length.
  testarc::Set2(fixedCut, 5, 20);
  Entry noSalt;
  noSalt.flags = 0x0400;  // announced, not there
  Entry noHigh;
  noHigh.flags = 0x0100;
  // Keeping 36 bytes cuts off the high size fields that flag 0x0100 announces.
  std::string highCut = testarc::Header(noHigh).substr(0, 36);
  const Case cases[] = {
      {"fixed fields cut", fixedCut},
      {"name size beyond the header", testarc::Header(longName)},
      {"salt missing", testarc::Header(noSalt)},
      {"high sizes cut", highCut},
  };
  for (const Case& c : cases) {
    Parsed p;
    ParseFile(c.header, &p);
    EXPECT_TRUE(p.overrun) << c.what;
  }
}

TEST(MainBlockParse, FieldsAndEncryptionVersion) {
  struct Case {
    std::string header;
    uint16_t flags;
    uint8_t encryptionVersion;
  };
  // The encryption version is read only when flag 0x0200 is set. Under 0x0144 it stays 0.
  const Case cases[] = {
      {testarc::MainBlock(0), 0, 0},
      {testarc::MainBlock(0x0144), 0x0144, 0},
      {testarc::MainBlock(0x0200, 36), 0x0200, 36},
      {testarc::MainBlock(0x0280, 37), 0x0280, 37},
  };
  for (const Case& c : cases) {
    MemorySource source(c.header);
    HeaderReader reader(&source);
    reader.Read(c.header.size());
    BlockStart start;
    ParseBlockStart(reader, &start);
    MainBlock main;
    ClearMainBlock(&main);
    ParseMainBlock(reader, start, &main);
    EXPECT_FALSE(reader.Overrun());
    EXPECT_EQ(main.start.flags, c.flags);
    EXPECT_EQ(main.encryptionVersion, c.encryptionVersion);
    EXPECT_EQ(main.start.headerSize, c.header.size());
    EXPECT_EQ(reader.Crc(false), main.start.headerCrc);
  }
}

TEST(MainBlockParse, ClearedRecord) {
  MainBlock main;
  ClearMainBlock(&main);
  // A cleared main block already carries type 0x73 and a 13-byte header, so fields the header
  // lacks keep those values.
  EXPECT_EQ(main.start.type, 0x73);
  EXPECT_EQ(main.start.headerSize, 13);
  EXPECT_EQ(main.start.flags, 0);
  EXPECT_EQ(main.encryptionVersion, 0);
}

TEST(EndBlockParse, OptionalFields) {
  struct Case {
    uint16_t flags;
    uint32_t crc;
    uint16_t volume;
    size_t size;
  };
  // The base size is 7. Flag 0x0002 adds a four-byte CRC, giving 11. Flag 0x0008 adds a two-byte
  // volume number, giving 9. 0x000B has both and gives 13, since its 0x0001 bit adds no bytes.
  const Case cases[] = {{0, 0, 0, 7}, {0x0002, 0xDEADBEEF, 0, 11}, {0x0008, 0, 7, 9},
                        {0x000B, 0x12345678, 300, 13}};
  for (const Case& c : cases) {
    std::string header = testarc::EndBlock(c.flags, c.crc, c.volume);
    ASSERT_EQ(header.size(), c.size);
    MemorySource source(header);
    HeaderReader reader(&source);
    reader.Read(header.size());
    BlockStart start;
    ParseBlockStart(reader, &start);
    EndBlock end;
    ParseEndBlock(reader, start, &end);
    EXPECT_FALSE(reader.Overrun());
    EXPECT_EQ(end.start.flags, c.flags);
    EXPECT_EQ(end.dataCrc, c.crc);
    EXPECT_EQ(end.volumeNumber, c.volume);
  }
}

TEST(LongBlockParse, DataSize) {
  std::string block = testarc::LongBlock(0x77, "0123456789");
  // Only the first 11 bytes are given. The data size is read from the header, and the ten data
  // bytes after it are never loaded.
  MemorySource source(block.substr(0, 11));
  HeaderReader reader(&source);
  reader.Read(11);
  BlockStart start;
  ParseBlockStart(reader, &start);
  EXPECT_EQ(start.flags, 0x8000);
  EXPECT_EQ(ParseLongBlockDataSize(reader), 10u);
}

}  // namespace
