// PPM blocks through the Decompressor: block headers (flags, memory, order,
// reset), the escape codes and their copies, the escape byte across entries,
// and streams that end early. Streams are written with our own model and a
// carry-less range encoder (tests/ppm_stream_writer.h).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ppm_stream_writer.h"
#include "unpack/decompressor.h"
#include "unpack/ppm_decoder.h"
#include "unpack_memory_io.h"

namespace {

using ppmw::PpmStreamWriter;

constexpr uint8_t kReset = PpmStreamWriter::kReset;
constexpr uint8_t kNewEscape = PpmStreamWriter::kNewEscape;
constexpr int kVersion = 29;

std::string Decode(const std::string& packed, int64_t destSize) {
  MemoryUnpackIo io(packed);
  Decompressor decoder(io);
  decoder.destSize = destSize;
  decoder.Decompress(kVersion, false);
  return io.output;
}

// ---- Block headers, read by the PPM decoder itself -----------------------

struct HeaderCase {
  const char* name;
  std::string bytes;  // the header, then the range decoder's four bytes
  bool ready;
  int order;
  uint32_t megabytes;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class PpmHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PpmHeader, GivesOrderAndMemory) {
  const HeaderCase& c = GetParam();
  MemoryUnpackIo io;
  LzWindow window(io);
  BitReader reader;
  const std::string bytes = c.bytes + std::string(8, '\0');
  reader.AttachMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  FilterQueue filters;
  PpmDecoder ppm(reader, window, filters);
  EXPECT_EQ(ppm.ReadPpmHeader(), c.ready);
  EXPECT_EQ(ppm.Model().HasMemory(), c.megabytes != 0);
  if (c.ready) {
    EXPECT_EQ(ppm.Model().Order(), c.order);
    EXPECT_EQ(ppm.Model().HeapSize(), c.megabytes << 20);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PpmHeader,
    ::testing::Values(
        // Reset, order code 5, memory byte 15: order 6, 16 MB.
        HeaderCase{"A5_0F", std::string("\xA5\x0F", 2), true, 6, 16},
        HeaderCase{"order_code_15", std::string("\xAF\x00", 2), true, 16, 1},
        HeaderCase{"order_code_16", std::string("\xB0\x00", 2), true, 19, 1},
        HeaderCase{"order_code_17", std::string("\xB1\x00", 2), true, 22, 1},
        HeaderCase{"order_code_31", std::string("\xBF\x01", 2), true, 64, 2},
        HeaderCase{"order_code_1", std::string("\xA1\x00", 2), true, 2, 1},
        // Order 1 is refused, and there is no model afterwards.
        HeaderCase{"order_code_0", std::string("\xA0\x00", 2), false, 0, 0},
        // No reset and no model yet.
        HeaderCase{"no_reset_first", std::string("\x80", 1), false, 0, 0},
        HeaderCase{"new_escape_no_reset_first", std::string("\xC0\x05", 2), false, 0, 0}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(PpmHeaderState, OrderOneFreesTheModelAndSameSizeKeepsIt) {
  MemoryUnpackIo io;
  LzWindow window(io);
  BitReader reader;
  const std::string bytes = std::string("\xA5\x00", 2) + std::string(4, '\0') +  // 1 MB
                            std::string("\x80", 1) + std::string(4, '\0') +      // continue
                            std::string("\xC0\x07", 2) + std::string(4, '\0') +  // new escape
                            std::string("\xA0\x00", 2) + std::string(4, '\0') +  // order 1
                            std::string("\x80", 1) + std::string(8, '\0');
  reader.AttachMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  FilterQueue filters;
  PpmDecoder ppm(reader, window, filters);
  ASSERT_TRUE(ppm.ReadPpmHeader());
  EXPECT_EQ(ppm.Escape(), 2u);
  EXPECT_TRUE(ppm.ReadPpmHeader());
  EXPECT_EQ(ppm.Model().Order(), 6);
  EXPECT_TRUE(ppm.ReadPpmHeader());
  EXPECT_EQ(ppm.Escape(), 7u);
  EXPECT_FALSE(ppm.ReadPpmHeader());
  EXPECT_FALSE(ppm.Model().HasMemory());
  EXPECT_FALSE(ppm.ReadPpmHeader());
  ppm.Reset();
  EXPECT_EQ(ppm.Escape(), 2u);
}

// ---- Escape codes, through the Decompressor ---------------------------------

struct StreamCase {
  const char* name;
  std::function<void(PpmStreamWriter&)> build;
  std::string expected;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class PpmEscapes : public ::testing::TestWithParam<StreamCase> {};

TEST_P(PpmEscapes, DecodeToTheExpectedBytes) {
  const StreamCase& c = GetParam();
  PpmStreamWriter w;
  w.Header(kReset | 5, 0);
  c.build(w);
  EXPECT_EQ(Decode(w.Take(), 1 << 20), c.expected);
}

std::string Repeat(const std::string& unit, size_t length) {
  std::string s;
  while (s.size() < length) s += unit;
  return s.substr(0, length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PpmEscapes,
    ::testing::Values(
        StreamCase{"literals_then_end",
                   [](PpmStreamWriter& w) {
                     w.Literals("hello, hello");
                     w.EndEntry();
                   },
                   "hello, hello"},
        // 2, 1: the escape byte itself.
        StreamCase{"escape_1_is_a_literal_2",
                   [](PpmStreamWriter& w) {
                     w.Literals("x");
                     w.Symbol(2);
                     w.Symbol(1);
                     w.EndEntry();
                   },
                   std::string("x\x02", 2)},
        // Codes without a meaning of their own are literals too; the code
        // is dropped.
        StreamCase{"escape_200_is_a_literal_2",
                   [](PpmStreamWriter& w) {
                     w.Symbol(2);
                     w.Symbol(200);
                     w.EndEntry();
                   },
                   std::string("\x02", 1)},
        // 2, 5, 0: the last byte four more times.
        StreamCase{"escape_5_run_of_4",
                   [](PpmStreamWriter& w) {
                     w.Literals("a");
                     w.Symbol(2);
                     w.Symbol(5);
                     w.Symbol(0);
                     w.EndEntry();
                   },
                   "aaaaa"},
        StreamCase{"escape_5_run_of_259",
                   [](PpmStreamWriter& w) {
                     w.Literals("qb");
                     w.Symbol(2);
                     w.Symbol(5);
                     w.Symbol(255);
                     w.EndEntry();
                   },
                   "q" + std::string(260, 'b')},
        // 2, 4, 0, 0, 1, 0: 32 bytes from distance 3.
        StreamCase{"escape_4_copy_32_from_3",
                   [](PpmStreamWriter& w) {
                     w.Literals("abc");
                     for (uint32_t s : {2, 4, 0, 0, 1, 0}) w.Symbol(s);
                     w.EndEntry();
                   },
                   Repeat("abc", 35)},
        StreamCase{"escape_4_copy_287_from_258",
                   [](PpmStreamWriter& w) {
                     for (int i = 0; i < 300; ++i) w.Literal(static_cast<uint8_t>(i * 7 + 1));
                     for (uint32_t s : {2, 4, 0, 1, 0, 255}) w.Symbol(s);
                     w.EndEntry();
                   },
                   [] {
                     std::string s;
                     for (int i = 0; i < 300; ++i) s += static_cast<char>(i * 7 + 1);
                     for (int i = 0; i < 287; ++i) s += s[s.size() - 258];
                     return s;
                   }()},
        // A distance past the window's size wraps like every window index:
        // 0xFFFFFF + 2 is 1 modulo 4 MB.
        StreamCase{"escape_4_distance_wraps",
                   [](PpmStreamWriter& w) {
                     w.Literals("z");
                     for (uint32_t s : {2, 4, 255, 255, 255, 0}) w.Symbol(s);
                     w.EndEntry();
                   },
                   std::string(33, 'z')},
        // A filter record is not read yet: the entry ends there, with what
        // came before it.
        StreamCase{"escape_3_ends_the_entry",
                   [](PpmStreamWriter& w) {
                     w.Literals("before");
                     w.Symbol(2);
                     w.Symbol(3);
                     w.Literals("after");
                   },
                   "before"},
        // 2, 0: a new block header follows; without reset the model goes on.
        StreamCase{"escape_0_then_block_without_reset",
                   [](PpmStreamWriter& w) {
                     w.Literals("first block ");
                     w.EndBlock();
                     w.Header(0);
                     w.Literals("second block");
                     w.EndEntry();
                   },
                   "first block second block"},
        StreamCase{"escape_0_then_block_with_reset",
                   [](PpmStreamWriter& w) {
                     w.Literals("one");
                     w.EndBlock();
                     w.Header(kReset | 2, 1);
                     w.Literals("two");
                     w.EndEntry();
                   },
                   "onetwo"},
        // The header after escape 0 can change the escape byte.
        StreamCase{"escape_0_then_new_escape_byte",
                   [](PpmStreamWriter& w) {
                     w.Literals("\x02\x07");
                     w.EndBlock();
                     w.Header(kNewEscape, 0, 7);
                     w.Literals("\x02\x07");
                     w.Symbol(7);
                     w.Symbol(5);
                     w.Symbol(1);
                     w.EndEntry();
                   },
                   std::string("\x02\x07\x02\x07", 4) + std::string(5, '\x07')},
        // A header that fails after escape 0 ends the entry.
        StreamCase{"escape_0_then_order_1",
                   [](PpmStreamWriter& w) {
                     w.Literals("kept");
                     w.EndBlock();
                     w.Raw(std::string("\xA0\x00\x00\x00\x00\x00", 6));
                   },
                   "kept"}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(PpmEntries, NoResetHeaderFirstGivesNothing) {
  EXPECT_EQ(Decode(std::string("\x80\x00\x00\x00\x00\x00\x00\x00", 8), 100), "");
  EXPECT_EQ(Decode(std::string("\xA0\x00\x00\x00\x00\x00\x00\x00", 8), 100), "");
}

// The model and the escape byte carry into solid entries; a non-solid start
// keeps the model but sets the escape byte back to 2.
TEST(PpmEntries, ModelAndEscapeCarryAcrossEntries) {
  PpmStreamWriter w;
  w.Header(kReset | kNewEscape | 4, 0, 9);
  w.Literals("solid entries share the model");
  w.EndEntry();
  const std::string first = w.Take();
  w.Header(0);
  w.Literals(std::string(" \x02 and the escape 9", 19));
  w.EndEntry();
  const std::string second = w.Take();
  w.SetEscape(2);
  w.Header(0);
  w.Literals(std::string("\x09 back to escape \x02", 19));
  w.EndEntry();
  const std::string third = w.Take();

  MemoryUnpackIo io(first);
  Decompressor decoder(io);
  decoder.destSize = 1000;
  decoder.Decompress(kVersion, false);
  EXPECT_EQ(io.output, "solid entries share the model");
  io.output.clear();
  io.SetPacked(second);
  decoder.Decompress(kVersion, true);
  EXPECT_EQ(io.output, std::string(" \x02 and the escape 9", 19));
  io.output.clear();
  io.SetPacked(third);
  decoder.Decompress(kVersion, false);
  EXPECT_EQ(io.output, std::string("\x09 back to escape \x02", 19));
}

// Copies of up to 287 bytes, again and again across the window's wrap, each
// right behind data not yet handed on: the window's copy flushes first, so
// every byte is handed on before it is overwritten.
TEST(PpmEntries, LongCopiesAcrossTheWrapLoseNothing) {
  PpmStreamWriter w;
  w.Header(kReset | 3, 0);
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    const auto b = static_cast<uint8_t>(i * 13 + 5);
    w.Literal(b);
    expected += static_cast<char>(b);
  }
  uint32_t step = 0;
  while (expected.size() < 5u * 1024 * 1024) {
    const auto b = static_cast<uint8_t>(step * 7);
    w.Literal(b);
    expected += static_cast<char>(b);
    const uint32_t distance = 40 + step % 200;  // coded as distance - 2
    const uint32_t length = 200 + step % 88;    // coded as length - 32
    for (uint32_t s : {2u, 4u, 0u, (distance - 2) >> 8, (distance - 2) & 0xFF, length - 32}) {
      w.Symbol(s);
    }
    for (uint32_t i = 0; i < length; ++i) expected += expected[expected.size() - distance];
    if (step % 3 == 0) {
      w.Symbol(2);
      w.Symbol(5);
      w.Symbol(255);
      for (int i = 0; i < 259; ++i) expected += expected.back();
    }
    ++step;
  }
  w.EndEntry();
  const std::string out = Decode(w.Take(), static_cast<int64_t>(expected.size()));
  ASSERT_EQ(out.size(), expected.size());
  EXPECT_TRUE(out == expected);
}

// The size limit ends the entry in the middle of a copy's flush too.
TEST(PpmEntries, DestSizeCutsTheOutput) {
  PpmStreamWriter w;
  w.Header(kReset | 3, 0);
  w.Literals("0123456789");
  w.EndEntry();
  EXPECT_EQ(Decode(w.Take(), 4), "0123");
}

// Input that ends inside a block: what was decoded is handed on, then the
// entry ends (its CRC tells the damage).
TEST(PpmEntries, TruncatedStreamEndsTheEntry) {
  PpmStreamWriter w;
  w.Header(kReset | 5, 0);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i * 37 % 101) + "\n";
  w.Literals(text);
  w.EndEntry();
  const std::string packed = w.Take();
  for (size_t cut : {size_t{1}, size_t{3}, size_t{6}, packed.size() / 3, packed.size() - 5}) {
    SCOPED_TRACE(cut);
    const std::string out = Decode(packed.substr(0, cut), static_cast<int64_t>(text.size()));
    EXPECT_LE(out.size(), text.size());
    EXPECT_NE(out, text);
  }
  EXPECT_EQ(Decode(packed, static_cast<int64_t>(text.size())), text);
}

// ---- The range decoder on damaged streams ---------------------------------

TEST(PpmRangeDecoder, RangeOfZeroFailsInsteadOfDividing) {
  const std::string bytes(16, '\x55');
  BitReader reader;
  reader.AttachMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  RangeDecoder coder(reader);
  coder.Start();
  EXPECT_GE(coder.GetThreshold(0), 0xFFFFFFFFu);
  coder.Start();
  EXPECT_LT(coder.GetThreshold(1000), 1000u);
  coder.Decode(0, 0);  // a damaged model's zero frequency
  EXPECT_GE(coder.GetThreshold(1000), 1000u);
  EXPECT_EQ(coder.DecodeBit(100, 16384), -1);
}

}  // namespace
