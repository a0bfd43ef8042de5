// The LZ decoder on hand-built streams: every main symbol class, the block
// header codings, the end of a file and the solid carry-over, the stops on
// bad or short input, the output limit, and files past the window's size
// (with the step that uses all the room before unwritten data). Every case
// is also decoded by the reference decoder, which must agree in everything.
#include "unpack/decompressor.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "lz_compare.h"
#include "lz_stream_writer.h"
#include "unpack_memory_io.h"

namespace {

using lzw::LzStreamWriter;
constexpr uint32_t kWindow = 0x400000;

// Decodes the files with both decoders; they must agree, and each output
// must be the expected one.
void ExpectDecodes(const std::vector<lzcmp::FileInput>& files,
                   const std::vector<std::string>& expected) {
  std::vector<std::string> outputs;
  ASSERT_EQ(lzcmp::CompareDecoders(files, &outputs), "");
  ASSERT_EQ(outputs.size(), expected.size());
  for (size_t i = 0; i < outputs.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(outputs[i].size(), expected[i].size());
    EXPECT_TRUE(outputs[i] == expected[i])
        << "first difference at "
        << std::mismatch(outputs[i].begin(), outputs[i].end(), expected[i].begin()).first -
               outputs[i].begin();
  }
}

lzcmp::FileInput File(const LzStreamWriter& w, bool solid = false) {
  lzcmp::FileInput f;
  f.packed = w.Bytes();
  f.solid = solid;
  return f;
}

std::string Text(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>('a' + rng() % 26);
  return s;
}

// Random operations of every kind; distances up to what exists and beyond.
void RandomOps(LzStreamWriter& w, std::mt19937& rng, int steps) {
  auto pick = [&rng](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  };
  for (int i = 0; i < steps; ++i) {
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2:
        w.Literal(static_cast<uint8_t>(pick(0, 255)));
        break;
      case 3:
        w.ShortMatch(pick(1, 256));
        break;
      case 4:
        w.OldDistance(static_cast<int>(pick(0, 3)), pick(2, 257));
        break;
      case 5:
        w.Repeat();
        break;
      default: {
        uint32_t d = pick(0, 3) == 0 ? pick(1, kWindow) : pick(1, 1u << pick(1, 19));
        bool sameLow = !w.LowBitsRepeating() && pick(0, 7) == 0;
        d = w.SendableDistance(d, sameLow);
        uint32_t bonus = (d >= 0x2000) + (d >= 0x40000);
        uint32_t length = pick(3, 258) + bonus;
        // Only a distance past the direct slots has low bits to repeat.
        w.LongMatch(length, d, sameLow && d > 32);
      }
    }
  }
}

struct StreamCase {
  const char* name;
  std::function<void(LzStreamWriter&)> body;  // between the header and the end
};

class SymbolClasses : public ::testing::TestWithParam<StreamCase> {};

TEST_P(SymbolClasses, DecodeToTheirOutput) {
  LzStreamWriter w;
  w.BlockHeader(lzw::FlatLengths());
  GetParam().body(w);
  w.EndFile(true);
  ExpectDecodes({File(w)}, {w.output});
}

const StreamCase kSymbolCases[] = {
    {"AllLiterals",
     [](LzStreamWriter& w) {
       for (int b = 0; b < 256; ++b) w.Literal(static_cast<uint8_t>(b));
     }},
    {"DistanceOneRepeatsTheLastByte",
     [](LzStreamWriter& w) {
       w.Literal('a');
       w.LongMatch(10, 1);
       ASSERT_EQ(w.output, std::string(11, 'a'));
     }},
    {"ShortMatchesAtBothEndsOfEverySlot",
     [](LzStreamWriter& w) {
       w.Literals(Text(300, 1));
       for (uint32_t d :
            {1u, 4u, 5u, 8u, 9u, 16u, 17u, 32u, 33u, 64u, 65u, 128u, 129u, 192u, 193u, 256u}) {
         w.ShortMatch(d);
         w.Literal('x');
       }
     }},
    {"OldDistancesRotate",
     [](LzStreamWriter& w) {
       w.Literals(Text(3000, 2));
       for (uint32_t d : {100u, 2000u, 30u, 7u}) w.LongMatch(20, d);
       for (int k : {0, 3, 1, 2, 3, 0}) {
         for (uint32_t length : {2u, 9u, 10u, 33u, 130u, 257u}) w.OldDistance(k, length);
       }
     }},
    {"RepeatWithoutAMatchDoesNothingThenRepeatsTheLastMatch",
     [](LzStreamWriter& w) {
       w.Repeat();
       w.Literals("abcdef");
       w.Repeat();
       w.LongMatch(7, 3);
       w.Repeat();
       w.ShortMatch(5);
       w.Repeat();
       w.OldDistance(2, 40);
       w.Repeat();
     }},
    {"EveryLengthSlot",
     [](LzStreamWriter& w) {
       w.Literals(Text(500, 3));
       for (uint32_t length = 3; length <= 258; ++length) w.LongMatch(length, 1 + length % 300);
     }},
    {"EveryDistanceSlotAtBothEnds",
     [](LzStreamWriter& w) {
       w.Literals(Text(1000, 4));
       uint32_t base = 0;
       for (int slot = 0; slot < 60; ++slot) {
         int bits = slot < 4 ? 0 : slot < 34 ? (slot - 4) / 2 + 1 : slot < 48 ? 16 : 18;
         w.LongMatch(8, w.SendableDistance(base + 1));
         w.LongMatch(8, w.SendableDistance(base + (1u << bits)));
         base += 1u << bits;
       }
       ASSERT_EQ(base, kWindow);
     }},
    {"LowDistanceRepeatCoversSixteenMatches",
     [](LzStreamWriter& w) {
       w.Literals(Text(70000, 5));
       w.LongMatch(6, 1048576 + 0x35);  // slot 48: 14 direct bits, then the low table
       w.LongMatch(6, 0x1235, true);    // symbol 16: the same low bits, 15 more follow
       ASSERT_TRUE(w.LowBitsRepeating());
       for (uint32_t i = 0; i < 15; ++i) w.LongMatch(6, w.SendableDistance(0x1000 + 1000 * i));
       ASSERT_FALSE(w.LowBitsRepeating());
       w.LongMatch(6, 0x2227);  // a low symbol again
       w.LongMatch(6, w.SendableDistance(0x2220, true), true);
     }},
    {"LongDistancesLengthenTheMatch",
     [](LzStreamWriter& w) {
       w.Literals(Text(300000, 6));
       for (uint32_t d : {0x1FFFu, 0x2000u, 0x3FFFFu, 0x40000u, 0x40001u}) {
         w.LongMatch(d >= 0x40000 ? 9 : d >= 0x2000 ? 8 : 7, w.SendableDistance(d));
         w.LongMatch(260 - (d < 0x40000) - (d < 0x2000), w.SendableDistance(d));
       }
     }},
    {"DistanceOfTheWholeWindowAndBeforeTheStart",
     [](LzStreamWriter& w) {
       w.Literals("xyz");
       w.LongMatch(5, w.SendableDistance(kWindow));  // copies the bytes onto themselves
       w.LongMatch(20, 50);                          // before the start: zeros
     }},
    {"NewTablesWithinTheFile",
     [](LzStreamWriter& w) {
       std::mt19937 rng(7);
       RandomOps(w, rng, 300);
       w.NewBlock(lzw::RandomLengths(rng));
       RandomOps(w, rng, 300);
       w.NewBlock(lzw::RandomLengths(rng), true);  // coded against the previous lengths
       RandomOps(w, rng, 300);
       w.NewBlock(lzw::FlatLengths(), true);
       RandomOps(w, rng, 300);
     }},
    {"RandomOperationsOverRandomTables",
     [](LzStreamWriter& w) {
       std::mt19937 rng(8);
       for (int block = 0; block < 6; ++block) {
         w.NewBlock(lzw::RandomLengths(rng), block % 2 == 1);
         RandomOps(w, rng, 3000);
       }
     }},
};

INSTANTIATE_TEST_SUITE_P(Lz, SymbolClasses, ::testing::ValuesIn(kSymbolCases),
                         [](const testing::TestParamInfo<StreamCase>& info) {
                           return std::string(info.param.name);
                         });

// The 20 lengths of the code-length code with the escape 15: "15 0" is a
// length of 15, "15 z" z + 2 zero lengths; and the 404 lengths with runs.
TEST(LzBlockHeader, CodeLengthEscapesAndRuns) {
  std::vector<uint8_t> sparse = lzw::FlatLengths();
  for (int i = 0; i < 404; ++i) {
    // Literals past the letters, a few lengths and distances go unused.
    if ((i >= 128 && i < 200) || (i >= 230 && i < 235) || (i >= 340 && i < 355)) sparse[i] = 0;
  }
  for (int i = 200; i < 230; ++i) sparse[i] = 10;  // a run of equal lengths
  struct Case {
    std::vector<uint8_t> codeLengths;
    bool runs;
  };
  std::vector<uint8_t> four(20, 5), escaped(20, 5), trailing(20, 5);
  for (int i = 0; i < 16; ++i) four[i] = 4;  // 0..15 complete, 16..19 absent: a run of 4 zeros
  four[16] = four[17] = four[18] = four[19] = 0;
  escaped[3] = 15;                              // a length of 15
  for (int i = 0; i < 3; ++i) trailing[i] = 0;  // a run at the start
  trailing[5] = 15;
  for (const Case& c : {Case{four, false}, Case{escaped, true}, Case{trailing, true},
                        Case{std::vector<uint8_t>(20, 5), true}}) {
    LzStreamWriter w;
    w.BlockHeader(sparse, false, c.codeLengths, c.runs);
    w.Literals(Text(200, 9));
    w.LongMatch(30, 77);
    w.EndFile(true);
    ExpectDecodes({File(w)}, {w.output});
  }
}

TEST(LzBlockHeader, ARepeatWithNothingBeforeItEndsTheFileUnwritten) {
  lzw::BitWriter b;
  b.Put(0, 2);                               // LZ, fresh lengths
  for (int i = 0; i < 20; ++i) b.Put(5, 4);  // code-length code: 5 bits each
  b.Put(16, 5);                              // repeat the previous length: there is none
  b.Put(0, 3);
  b.Put(0, 32);
  b.Put(0, 32);
  lzcmp::FileInput f;
  f.packed = b.Bytes();
  ExpectDecodes({f}, {""});
}

TEST(LzDecoder, OtherVersionsReturnAtOnce) {
  LzStreamWriter w;
  w.BlockHeader(lzw::FlatLengths());
  w.Literals("hello");
  w.EndFile(true);
  for (int version : {0, 15, 20, 26, 28, 30, 35, 37}) {
    MemoryUnpackIo io(w.Bytes());
    Decompressor d(io);
    d.destSize = 100;
    d.Decompress(version, false);
    EXPECT_TRUE(io.requests.empty());
    EXPECT_TRUE(io.writes.empty());
  }
  for (int version : {29, 36}) {
    MemoryUnpackIo io(w.Bytes());
    Decompressor d(io);
    d.destSize = 100;
    d.Decompress(version, false);
    EXPECT_EQ(io.output, "hello");
  }
}

// The end of a file: bits 0 0 keep the tables for the next solid file, 0 1
// make it start with a block header; the window, the positions and the
// distances carry over. A non-solid file starts over (but for the window's
// content).
TEST(LzDecoder, SolidFilesCarryTheStateOver) {
  std::mt19937 rng(10);
  LzStreamWriter w;
  std::vector<lzcmp::FileInput> files;
  std::vector<std::string> expected;
  auto finish = [&](bool solid) {
    files.push_back(File(w, solid));
    expected.push_back(w.output);
  };
  w.BlockHeader(lzw::RandomLengths(rng));
  RandomOps(w, rng, 500);
  w.EndFile(true);
  finish(false);

  w.StartFile(true);  // no header: the tables go on
  w.OldDistance(1, 50);
  RandomOps(w, rng, 500);
  w.EndFile(false);
  finish(true);

  w.StartFile(true);  // a header, delta-coded against the carried lengths
  w.BlockHeader(lzw::RandomLengths(rng), true);
  w.Repeat();
  RandomOps(w, rng, 500);
  w.EndFile(true);
  finish(true);

  w.StartFile(false);  // not solid: positions and distances start over
  w.BlockHeader(lzw::FlatLengths());
  w.OldDistance(0, 12);  // distance 0: the window's bytes at 0, left by file 1
  w.LongMatch(40, 5000);
  w.EndFile(true);
  finish(false);
  ASSERT_EQ(expected.back().substr(0, 12), expected[0].substr(0, 12));
  ExpectDecodes(files, expected);
}

// A block header whose last coded length runs past the data marks the
// tables valid without building them; the next solid file then decodes with
// the tables as they are, which must be defined. Cuts at every byte of the
// header's end, over headers of several shapes; both decoders agree.
TEST(LzDecoder, AHeaderCutShortLeavesDefinedTables) {
  std::mt19937 rng(20);
  int validButUnbuilt = 0;
  for (int shape = 0; shape < 6; ++shape) {
    LzStreamWriter w;
    w.BlockHeader(lzw::RandomLengths(rng), false, lzw::RandomCode(rng, 20), shape % 2 == 0);
    const std::string header = w.Bytes();
    for (size_t cut = header.size() - 8; cut <= header.size(); ++cut) {
      lzcmp::FileInput first;
      first.packed = header.substr(0, cut);
      lzcmp::FileInput next;
      next.packed = std::string(300, '\x5A');
      next.solid = true;
      ASSERT_EQ(lzcmp::CompareDecoders({first, next}), "") << shape << " " << cut;
      MemoryUnpackIo io(first.packed);
      Decompressor d(io);
      d.Decompress(29, false);
      if (d.TablesValid() && d.Input().Overrun()) ++validButUnbuilt;
    }
  }
  EXPECT_GT(validButUnbuilt, 0);
}

struct StopCase {
  const char* name;
  // Writes the stream; returns the expected output.
  std::function<std::string(LzStreamWriter&)> body;
};

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, HandOnWhatWasDecoded) {
  LzStreamWriter w;
  std::string expected = GetParam().body(w);
  ExpectDecodes({File(w)}, {expected});
}

const StopCase kStopCases[] = {
    {"FilterRecord",
     [](LzStreamWriter& w) {
       w.BlockHeader(lzw::FlatLengths());
       w.Literals(Text(1000, 11));
       std::string before = w.output;
       w.MainSymbol(257);
       w.Raw(0x12, 8);
       w.Literals("never");
       w.EndFile(true);
       return before;
     }},
    {"PpmBlockAtTheStart",
     [](LzStreamWriter& w) {
       w.Raw(0x80, 8);
       w.Raw(0xFFFF, 16);
       return std::string();
     }},
    {"PpmBlockWithinTheFile",
     [](LzStreamWriter& w) {
       w.BlockHeader(lzw::FlatLengths());
       w.Literals(Text(100, 12));
       std::string before = w.output;
       w.MainSymbol(256);
       w.Raw(1, 1);
       w.AlignToByte();
       w.Raw(0xC0, 8);
       w.Raw(0, 32);
       return before;
     }},
    {"EmptyInput", [](LzStreamWriter&) { return std::string(); }},
    {"EndsWithoutAnEndSymbol",
     [](LzStreamWriter& w) {
       // All-zero bits after the data decode as literal 0 (code 000000000)
       // until the input is overrun: the decoder stops by itself.
       w.BlockHeader(lzw::FlatLengths());
       w.Literals("abc");
       size_t at = w.BitCount();
       w.AlignToByte();
       // A step starts while its first bit lies in a byte up to the end.
       size_t zeros = (8 * w.Bytes().size() + 7 - at) / 9 + 1;
       return std::string("abc") + std::string(zeros, '\0');
     }},
};

INSTANTIATE_TEST_SUITE_P(Lz, Stops, ::testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LzDecoder, AFailingSourceStopsAndHandsOnWhatWasDecoded) {
  LzStreamWriter w;
  w.BlockHeader(lzw::FlatLengths());
  std::string text = Text(200000, 13);
  w.Literals(text);
  w.EndFile(true);
  lzcmp::FileInput f = File(w);
  f.piece = 4096;
  f.failAfter = 8192;
  std::vector<std::string> outputs;
  ASSERT_EQ(lzcmp::CompareDecoders({f}, &outputs), "");
  // 8192 bytes: the header, then 9-bit literals up to the refill margin.
  EXPECT_GT(outputs[0].size(), 6900u);
  EXPECT_LT(outputs[0].size(), 8192u * 8 / 9);
  EXPECT_EQ(outputs[0], text.substr(0, outputs[0].size()));
}

TEST(LzDecoder, SmallPiecesDecodeTheSame) {
  std::mt19937 rng(14);
  LzStreamWriter w;
  w.BlockHeader(lzw::RandomLengths(rng));
  RandomOps(w, rng, 20000);
  w.EndFile(true);
  for (int piece : {0, 16, 32, 4096}) {
    lzcmp::FileInput f = File(w);
    f.piece = piece;
    ExpectDecodes({f}, {w.output});
  }
}

TEST(LzDecoder, OutputStopsAtDestSize) {
  LzStreamWriter w;
  w.BlockHeader(lzw::FlatLengths());
  w.Literals(Text(5000, 15));
  w.EndFile(true);
  for (int64_t destSize : {0, 1, 4999, 5000, 5001}) {
    lzcmp::FileInput f = File(w);
    f.destSize = destSize;
    ExpectDecodes({f}, {w.output.substr(0, static_cast<size_t>(destSize))});
  }
}

// Long matches at a distance past the bonus borders, until the fill
// position reaches `target` (counted from the file's start).
void MatchesUpTo(LzStreamWriter& w, uint64_t& produced, uint64_t target) {
  while (produced < target) {
    uint64_t left = target - produced;
    if (left >= 5) {
      uint32_t length = left >= 260 + 5 || left == 260 ? 260 : left > 260 ? 200 : uint32_t(left);
      w.LongMatch(length, 300000);
      produced += length;
    } else {
      w.Literal(static_cast<uint8_t>(produced));
      ++produced;
    }
  }
}

// The loop flushes once fewer than 260 bytes are left before unwritten
// data; a 260-byte match into exactly 260 bytes of room would fill the
// window to the last byte, after which it would look empty and everything
// in it would be lost. It is flushed before that copy instead.
TEST(LzDecoder, AStepThatUsesAllTheRoomLosesNothing) {
  LzStreamWriter w;
  w.BlockHeader(lzw::FlatLengths());
  const std::string text = Text(300000, 16);
  w.Literals(text);
  uint64_t produced = text.size();
  MatchesUpTo(w, produced, kWindow - 260);
  ASSERT_EQ(w.Position(), kWindow - 260);
  w.LongMatch(260, 300000);  // reaches the first unwritten byte exactly
  w.Literals(Text(1000, 17));
  w.EndFile(true);

  MemoryUnpackIo io(w.Bytes());
  Decompressor d(io);
  d.destSize = static_cast<int64_t>(w.output.size());
  d.Decompress(29, false);
  // Flushed before the copy; the rest at the end, across the wrap.
  ASSERT_EQ(io.writes, (std::vector<size_t>{kWindow - 260, 260, 1000}));
  ASSERT_EQ(io.output.size(), w.output.size());
  EXPECT_TRUE(io.output == w.output);
  ExpectDecodes({File(w)}, {w.output});
}

// Past the window's size: the first flush comes when the fill position is
// within 260 bytes behind the write position, then each one about a window
// later, in two pieces across the wrap.
TEST(LzDecoder, FilesLargerThanTheWindowFlushAsTheWindowFills) {
  LzStreamWriter w;
  w.BlockHeader(lzw::FlatLengths());
  std::mt19937 rng(18);
  const std::string text = Text(300000, 19);
  w.Literals(text);
  uint64_t produced = text.size();
  MatchesUpTo(w, produced, 2 * uint64_t(kWindow) + 12345);
  w.EndFile(true);

  MemoryUnpackIo io(w.Bytes());
  Decompressor d(io);
  d.destSize = static_cast<int64_t>(w.output.size());
  d.Decompress(29, false);
  ASSERT_GE(io.writes.size(), 4u);
  EXPECT_GT(io.writes[0], kWindow - 260);  // less than 260 left before the first flush
  EXPECT_LE(io.writes[0], kWindow - 1);
  size_t total = 0;
  for (size_t n : io.writes) total += n;
  EXPECT_EQ(total, w.output.size());
  EXPECT_TRUE(io.output == w.output);
  ExpectDecodes({File(w)}, {w.output});
}

}  // namespace
