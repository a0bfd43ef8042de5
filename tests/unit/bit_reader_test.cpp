// BitReader: reads against a plain model (three bytes per peek), the buffer
// bookkeeping of Refill, reads past the data, memory mode against a guard page.
#include "unpack/bit_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "guarded_buffer.h"
#include "unpack_memory_io.h"

namespace {

// The obvious reader: a byte position and a bit offset; bytes past the end
// read as zero.
struct PlainReader {
  const std::string* bytes;
  int position = 0, bitOffset = 0;
  uint32_t Byte(int i) const {
    return i < static_cast<int>(bytes->size()) ? static_cast<uint8_t>((*bytes)[i]) : 0;
  }
  uint32_t Peek16() const {
    uint32_t three = Byte(position) << 16 | Byte(position + 1) << 8 | Byte(position + 2);
    return (three >> (8 - bitOffset)) & 0xFFFF;
  }
  void Skip(int n) {
    bitOffset += n;
    position += bitOffset / 8;
    bitOffset %= 8;
  }
};

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(BitReader, ReadsMostSignificantBitFirst) {
  const std::string bytes = "\xA5\x3C\x0F";
  BitReader r;
  r.AttachMemory(reinterpret_cast<const uint8_t*>(bytes.data()), 3);
  EXPECT_EQ(r.Peek16(), 0xA53Cu);
  EXPECT_EQ(r.ReadBits(1), 1u);
  EXPECT_EQ(r.ReadBits(3), 2u);
  EXPECT_EQ(r.BitOffset(), 4);
  EXPECT_EQ(r.ReadBits(8), 0x53u);
  EXPECT_EQ(r.ReadBits(0), 0u);
  EXPECT_EQ(r.Position(), 1);
  r.AlignToByte();
  EXPECT_EQ(r.Position(), 2);
  EXPECT_EQ(r.BitOffset(), 0);
  r.AlignToByte();  // aligned already: nothing moves
  EXPECT_EQ(r.Position(), 2);
  EXPECT_EQ(r.ReadBits(4), 0u);
  EXPECT_EQ(r.ReadBits(8), 0xF0u);  // the last half byte, then zeros past the data
  EXPECT_FALSE(r.Overrun());        // within the byte just past the end: not yet past it
  EXPECT_EQ(r.Position(), 3);
  r.Skip(4);
  EXPECT_TRUE(r.Overrun());
  EXPECT_EQ(r.ReadBits(16), 0u);
}

// Random mixes of every operation, in memory mode, against the plain model.
TEST(BitReader, AgreesWithThePlainModel) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    const std::string bytes = RandomBytes(seed * 7, seed);
    BitReader r;
    r.AttachMemory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    PlainReader m{&bytes};
    std::mt19937 rng(seed);
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      int n = static_cast<int>(rng() % 17);
      switch (rng() % 4) {
        case 0:
          ASSERT_EQ(r.Peek16(), m.Peek16());
          break;
        case 1:
          r.Skip(n);
          m.Skip(n);
          break;
        case 2:
          ASSERT_EQ(r.ReadBits(n), m.Peek16() >> (16 - n));
          m.Skip(n);
          break;
        default:
          r.AlignToByte();
          m.Skip((8 - m.bitOffset) & 7);
      }
      ASSERT_EQ(r.Position(), m.position);
      ASSERT_EQ(r.BitOffset(), m.bitOffset);
    }
  }
}

// The last byte of the array sits against an inaccessible page: the reader
// may run far past it and never touches the page.
TEST(BitReader, MemoryModeNeverReadsPastTheArray) {
  for (size_t size : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(300)}) {
    SCOPED_TRACE(size);
    const std::string bytes = RandomBytes(size, static_cast<uint32_t>(size));
    GuardedBuffer guarded(bytes);
    BitReader r;
    r.AttachMemory(guarded.Data(), static_cast<int>(size));
    PlainReader m{&bytes};
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(r.ReadBits(13), m.Peek16() >> 3);
      m.Skip(13);
    }
    EXPECT_TRUE(r.Overrun());
  }
}

// Stream mode, delivered in pieces of every kind, against the model over
// the whole stream; ReadInputByte mixed in.
TEST(BitReader, StreamModeAgreesAcrossRefills) {
  for (int piece : {0, 16, 48, 1000, 20000}) {
    SCOPED_TRACE(piece);
    const std::string bytes = RandomBytes(100000, 77);
    MemoryUnpackIo io(bytes, piece);
    BitReader r;
    r.AttachSource(&io);
    ASSERT_TRUE(r.Refill());
    PlainReader m{&bytes};
    int consumed = 0;  // bytes of the stream before the buffer's index 0
    std::mt19937 rng(5);
    while (m.position < 100000 - 40) {
      if (r.Position() > r.RefillBorder()) {
        int before = r.Position();
        ASSERT_TRUE(r.Refill());
        consumed += before - r.Position();
      }
      ASSERT_EQ(r.Position() + consumed, m.position);
      ASSERT_EQ(r.BitOffset(), m.bitOffset);
      if (rng() % 8 == 0) {
        // ReadInputByte may refill by itself.
        int before = r.Position();
        uint8_t b = r.ReadInputByte();
        consumed += before + 1 - r.Position();
        ASSERT_EQ(b, m.Byte(m.position));
        m.position += 1;
      } else {
        int n = 1 + static_cast<int>(rng() % 16);
        ASSERT_EQ(r.ReadBits(n), m.Peek16() >> (16 - n));
        m.Skip(n);
      }
    }
    for (int count : io.requests) EXPECT_EQ(count % 16, 0);
  }
}

TEST(BitReader, RefillAppendsWithoutMovingUpToHalfTheBuffer) {
  const std::string bytes = RandomBytes(40000, 3);
  MemoryUnpackIo io(bytes, 10000);
  BitReader r;
  r.AttachSource(&io);
  ASSERT_TRUE(r.Refill());
  EXPECT_EQ(r.DataEnd(), 10000);
  EXPECT_EQ(r.RefillBorder(), 10000 - 30);
  for (int i = 0; i < BitReader::kMoveThreshold; ++i) {
    if (r.Position() > r.RefillBorder()) {
      ASSERT_TRUE(r.Refill());
    }
    r.Skip(8);
  }
  EXPECT_EQ(r.Position(), 16384);
  EXPECT_EQ(r.DataEnd(), 20000);
  ASSERT_TRUE(r.Refill());
  EXPECT_EQ(r.Position(), 16384);  // not moved
  EXPECT_EQ(r.DataEnd(), 30000);
  EXPECT_EQ(io.requests, (std::vector<int>{32768, 22768, 12768}));
  EXPECT_EQ(r.ReadBits(8), static_cast<uint8_t>(bytes[16384]));
  ASSERT_TRUE(r.Refill());  // now past half: moved
  EXPECT_EQ(r.Position(), 0);
  EXPECT_EQ(r.DataEnd(), 30000 - 16385 + 10000);
  EXPECT_EQ(io.requests.back(), (32768 - 13615) / 16 * 16);
  EXPECT_EQ(r.ReadBits(8), static_cast<uint8_t>(bytes[16385]));
}

TEST(BitReader, RefillMovesTheUnreadBytesPastHalfTheBuffer) {
  const std::string bytes = RandomBytes(16395, 4);
  MemoryUnpackIo io(bytes);
  BitReader r;
  r.AttachSource(&io);
  ASSERT_TRUE(r.Refill());
  for (int i = 0; i < 16385; ++i) r.Skip(8);
  r.Skip(3);  // the bit offset survives the move
  ASSERT_TRUE(r.Refill());
  EXPECT_EQ(r.Position(), 0);
  EXPECT_EQ(r.BitOffset(), 3);
  EXPECT_EQ(r.DataEnd(), 10);  // the source had nothing more
  EXPECT_EQ(io.requests.back(), 32752);
  EXPECT_EQ(r.ReadBits(5), static_cast<uint8_t>(bytes[16385]) & 31u);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(r.ReadBits(8), static_cast<uint8_t>(bytes[16385 + i]));
  EXPECT_EQ(r.ReadBits(8), 0u);
}

TEST(BitReader, RefillPastTheDataReadsNothingAndFails) {
  MemoryUnpackIo io(RandomBytes(20, 5));
  BitReader r;
  r.AttachSource(&io);
  ASSERT_TRUE(r.Refill());
  EXPECT_EQ(r.DataEnd(), 20);
  for (int i = 0; i < 20; ++i) r.Skip(8);
  EXPECT_TRUE(r.Refill());  // at the end, not past it: the empty source is success
  EXPECT_EQ(r.DataEnd(), 20);
  size_t requests = io.requests.size();
  r.Skip(8);
  EXPECT_FALSE(r.Refill());
  EXPECT_EQ(io.requests.size(), requests);
}

TEST(BitReader, SourceFailures) {
  struct Case {
    const char* name;
    int answer;
  };
  for (Case c : {Case{"failure", -1}, Case{"more than asked", 32769}, Case{"nonsense", -7}}) {
    SCOPED_TRACE(c.name);
    struct Answering : UnpackIo {
      int answer;
      int ReadPacked(uint8_t*, int) override { return answer; }
      void WriteUnpacked(const uint8_t*, size_t) override {}
    } source;
    source.answer = c.answer;
    BitReader r;
    r.AttachSource(&source);
    EXPECT_FALSE(r.Refill());
    EXPECT_EQ(r.DataEnd(), 0);
  }
}

TEST(BitReader, ResetStartsOverWithNothingHeld) {
  MemoryUnpackIo io(RandomBytes(100, 6));
  BitReader r;
  r.AttachSource(&io);
  ASSERT_TRUE(r.Refill());
  r.Skip(13);
  r.Reset();
  EXPECT_EQ(r.Position(), 0);
  EXPECT_EQ(r.BitOffset(), 0);
  EXPECT_EQ(r.DataEnd(), 0);
  EXPECT_EQ(r.RefillBorder(), 0);
  EXPECT_EQ(r.Peek16(), 0u);  // the old bytes are not data any more
}

}  // namespace
