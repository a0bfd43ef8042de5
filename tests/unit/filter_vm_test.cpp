// The filter machine and the standard filters: byte code assembled here bit
// by bit, run on the machine, and the results read from its memory.
#include "unpack/filter_vm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "unpack/standard_filters.h"
#include "util/crc32.h"

namespace {

using namespace vm;

// Byte code, most significant bit first, with the checksum byte in front.
class Assembler {
 public:
  Assembler() { Bits(0, 1); }  // no static data
  void Bits(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
  }
  void Number(uint32_t v) {
    Bits(3, 2);
    Bits(v, 32);
  }
  Assembler& Op(uint32_t opcode, bool byteMode = false) {
    if (opcode < 8) {
      Bits(opcode, 4);
    } else {
      Bits(opcode + 24, 6);
    }
    static const bool kHasByteMode[] = {1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                                        0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0};
    if (kHasByteMode[opcode]) Bits(byteMode ? 1 : 0, 1);
    return *this;
  }
  Assembler& Reg(uint32_t r) {
    Bits(8 | r, 4);
    return *this;
  }
  Assembler& Imm(uint32_t v) {
    Bits(0, 2);
    Number(v);
    return *this;
  }
  Assembler& ImmByte(uint32_t v) {
    Bits(0, 2);
    Bits(v, 8);
    return *this;
  }
  Assembler& Mem(uint32_t base) {
    Bits(7, 4);
    Number(base);
    return *this;
  }
  std::vector<uint8_t> Code() const {
    std::vector<uint8_t> code(1 + (bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i) {
      if (bits_[i]) code[1 + i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    for (size_t i = 1; i < code.size(); ++i) code[0] ^= code[i];
    return code;
  }

 private:
  std::vector<int> bits_;
};

class FilterVmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCrcTables();
    machine.EnsureMemory();
    memset(machine.Memory(), 0, kMemorySize + 4);
  }
  // Runs the code on a block of length bytes at 0.
  void Run(const std::vector<uint8_t>& code, uint32_t length = 16) {
    machine.PrepareProgram(code.data(), static_cast<uint32_t>(code.size()), &program);
    program.globalData.SetCount(kGlobalSize);
    memset(program.globalData.Data(), 0, kGlobalSize);
    uint8_t* global = program.globalData.Data();
    global[kGlobalBlockLength] = static_cast<uint8_t>(length);
    machine.ExecuteProgram(&program);
  }
  FilterVm machine;
  VmProgram program;
};

TEST(ReadVmNumber, EveryPrefix) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t value;
    int bitsConsumed;
  };
  const Case cases[] = {
      {{0x28, 0x00}, 10, 6},                       // 00 1010
      {{0x44, 0x00}, 16, 10},                      // 01 0001 0000
      {{0x43, 0xFC}, 0xFFFFFFFF, 14},              // 01 0000 11111111
      {{0x84, 0x8D, 0x00}, 0x1234, 18},            // 10 + 16 bits
      {{0xE2, 0x6A, 0xF3, 0x7B, 0xC0}, 0x89ABCDEF, 34},  // 11 + 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    BitReader reader;
    reader.AttachMemory(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(ReadVmNumber(reader), c.value);
    EXPECT_EQ(reader.Position() * 8 + reader.BitOffset(), c.bitsConsumed);
  }
}

TEST_F(FilterVmTest, AWrongChecksumLeavesTheBlock) {
  Assembler a;
  a.Op(kMov).Mem(0).Imm(0x12345678);
  std::vector<uint8_t> code = a.Code();
  code[0] ^= 1;
  memcpy(machine.Memory(), "block", 5);
  Run(code, 5);
  EXPECT_EQ(memcmp(machine.Memory(), "block", 5), 0);
  EXPECT_EQ(program.outputPosition, 0u);
  EXPECT_EQ(program.outputLength, 5u);
  EXPECT_EQ(program.commands.Count(), 1u);  // only the final return
}

// Immediate jump operands count from the command: at command 5, 0 is 5,
// 300 is 44, and 140 is 5 + 140 - 264, which as an index ends the program.
TEST_F(FilterVmTest, JumpTargets) {
  for (uint32_t v : {0u, 300u, 140u, 12u, 20u}) {
    Assembler a;
    for (int i = 0; i < 5; ++i) a.Op(kNop);
    a.Op(kJmp).Imm(v);
    std::vector<uint8_t> code = a.Code();
    machine.PrepareProgram(code.data(), static_cast<uint32_t>(code.size()), &program);
    ASSERT_GE(program.commands.Count(), 7u);  // padding bits may parse as more
    const uint32_t expected = v == 0 ? 5 : v == 300 ? 44 : v == 140 ? 0xFFFFFF89u : v == 12 ? 1u : 17u;
    EXPECT_EQ(program.commands[5].first.value, expected) << v;
  }
}

TEST_F(FilterVmTest, EndlessLoopsRunOutOfBudgetAndStayDisabled) {
  Assembler far;
  far.Op(kJmp).Imm(1000);  // past the last command: ends at once
  Run(far.Code());
  EXPECT_EQ(program.commands[0].opcode, static_cast<uint32_t>(kJmp));

  Assembler loop;
  loop.Op(kJmp).Imm(0);
  Run(loop.Code());
  EXPECT_EQ(program.commands[0].opcode, static_cast<uint32_t>(kRet));
}

// Each program ends by storing what is checked at 0x1000 and on.
TEST_F(FilterVmTest, InstructionsAndFlags) {
  struct Case {
    const char* what;
    Assembler program;
    std::vector<uint32_t> expected;  // words from 0x1000
  };
  std::vector<Case> cases;
  {
    // SHL by 0: the value stays, the carry is its bit 0.
    Assembler a;
    a.Op(kMov).Reg(0).Imm(0x80000001).Op(kShl).Reg(0).Imm(0).Op(kPushf).Op(kPop).Mem(0x1000);
    a.Op(kMov).Mem(0x1004).Reg(0);
    cases.push_back({"shl by 0", a, {0x80000001, 0x80000001}});
  }
  {
    // DIV by 0 changes neither the destination nor the flags.
    Assembler a;
    a.Op(kMov).Reg(0).Imm(7).Op(kCmp).Reg(0).Imm(7).Op(kDiv).Reg(0).Imm(0);
    a.Op(kPushf).Op(kPop).Mem(0x1000).Op(kMov).Mem(0x1004).Reg(0);
    cases.push_back({"div by 0", a, {0x2, 7}});
  }
  {
    // INC of the byte 0xFF stores 0, with neither zero nor sign set.
    Assembler a;
    a.Op(kMov).Reg(1).Imm(0x1FF).Op(kInc, true).Reg(1).Op(kPushf).Op(kPop).Mem(0x1000);
    a.Op(kMov).Mem(0x1004).Reg(1);
    cases.push_back({"byte inc", a, {0, 0x100}});
  }
  {
    // SUB below zero: sign and carry; SBB then takes the carry in.
    Assembler a;
    a.Op(kMov).Reg(0).Imm(1).Op(kSub).Reg(0).Imm(2).Op(kPushf).Op(kPop).Mem(0x1000);
    a.Op(kMov).Reg(2).Imm(10).Op(kSbb).Reg(2).Imm(3).Op(kMov).Mem(0x1004).Reg(2);
    cases.push_back({"sub, sbb", a, {0x80000001, 6}});
  }
  {
    // PUSHA then POPA gives back every register, R7 included.
    Assembler a;
    for (uint32_t r = 0; r < 7; ++r) a.Op(kMov).Reg(r).Imm(100 + r);
    a.Op(kPusha);
    for (uint32_t r = 0; r < 7; ++r) a.Op(kMov).Reg(r).Imm(0);
    a.Op(kPopa);
    for (uint32_t r = 0; r < 8; ++r) a.Op(kMov).Mem(0x1000 + 4 * r).Reg(r);
    cases.push_back({"pusha popa", a, {100, 101, 102, 103, 104, 105, 106, 0x40000}});
  }
  {
    // CALL pushes the next index; RET comes back to it.
    Assembler a;
    a.Op(kCall).Imm(256 + 3).Op(kMov).Mem(0x1004).Imm(2).Op(kJmp).Imm(256 + 100);
    a.Op(kMov).Mem(0x1000).Imm(1).Op(kRet);
    cases.push_back({"call ret", a, {1, 2}});
  }
  {
    // MOVSX and MOVZX of the byte 0x80.
    Assembler a;
    a.Op(kMov, true).Mem(0x2000).ImmByte(0x80).Op(kMovsx).Reg(0).Mem(0x2000);
    a.Op(kMovzx).Reg(1).Mem(0x2000).Op(kMov).Mem(0x1000).Reg(0).Op(kMov).Mem(0x1004).Reg(1);
    cases.push_back({"movsx movzx", a, {0xFFFFFF80, 0x80}});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    memset(machine.Memory(), 0, kMemorySize + 4);
    Run(c.program.Code());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(machine.Read32(0x1000 + 4 * static_cast<uint32_t>(i)), c.expected[i]) << i;
    }
  }
}

TEST_F(FilterVmTest, AnOutputSpanPastTheMemoryIsEmpty) {
  Assembler a;
  a.Op(kMov).Mem(kGlobalAddress + kGlobalOutputPosition).Imm(0x3FFFF);
  a.Op(kMov).Mem(kGlobalAddress + kGlobalBlockLength).Imm(2);
  Run(a.Code());
  EXPECT_EQ(program.outputPosition, 0u);
  EXPECT_EQ(program.outputLength, 0u);
}

// The standard filters on the machine's memory, as an invocation sets it.
class StandardFilterTest : public FilterVmTest {
 protected:
  std::vector<uint8_t> Apply(int kind, const std::vector<uint8_t>& block, uint32_t r0 = 0,
                             uint32_t r6 = 0) {
    memcpy(machine.Memory(), block.data(), block.size());
    const uint32_t length = static_cast<uint32_t>(block.size());
    machine.Register(0) = r0;
    machine.Register(4) = length;
    machine.Register(6) = r6;
    machine.Write32(kGlobalAddress + kGlobalBlockLength, length);
    machine.Write32(kGlobalAddress + kGlobalOutputPosition, 0);
    RunStandardFilter(machine, kind);
    const uint32_t position = machine.Read32(kGlobalAddress + kGlobalOutputPosition);
    const uint32_t outLength = machine.Read32(kGlobalAddress + kGlobalBlockLength);
    return std::vector<uint8_t>(machine.Memory() + position, machine.Memory() + position + outLength);
  }
};

TEST_F(StandardFilterTest, EdgeCases) {
  using Bytes = std::vector<uint8_t>;
  EXPECT_EQ(Apply(kFilterE8, {0xE8, 0, 0, 0}), Bytes({0xE8, 0, 0, 0}));  // shorter than 5
  EXPECT_EQ(Apply(kFilterE8, {0xE8, 0, 0, 0, 0}), Bytes({0xE8, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Apply(kFilterE8, {0xE8, 0xFC, 0xFF, 0xFF, 0xFF}), Bytes({0xE8, 0xFC, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Apply(kFilterE8, {0xE9, 0, 0, 0, 0}), Bytes({0xE9, 0, 0, 0, 0}));
  EXPECT_EQ(Apply(kFilterE8E9, {0xE9, 0, 0, 0, 0}), Bytes({0xE9, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Apply(kFilterDelta, {1, 1, 1}, 1), Bytes({255, 254, 253}));
  EXPECT_EQ(Apply(kFilterDelta, {1, 2, 3, 4}, 2), Bytes({255, 253, 253, 249}));  // channels in turn
  EXPECT_EQ(Apply(kFilterCapitals, {2, 0x61, 0x62, 2, 2}), Bytes({0x41, 0x62, 2}));
  // The first bundle only: a second one would need 22 bytes from its start.
  Bytes bundles(32, 0);
  bundles[0] = bundles[16] = 0x10;  // template 16: slot 2 examined
  const uint32_t s = 41 * 2 + 5;
  auto setBits = [&](Bytes& b, size_t at, uint32_t position, uint32_t count, uint32_t value) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t bit = position + i;
      if ((value >> i) & 1) b[at + bit / 8] |= static_cast<uint8_t>(1 << (bit % 8));
    }
  };
  for (size_t at : {0, 16}) {
    setBits(bundles, at, s + 37, 4, 5);
    setBits(bundles, at, s + 13, 20, 0x123);
  }
  Bytes filtered = Apply(kFilterItanium, bundles, 0, 0x20);  // file offset 2 bundles
  Bytes expected = bundles;
  for (uint32_t i = 0; i < 20; ++i) {
    const uint32_t bit = s + 13 + i;
    expected[bit / 8] &= static_cast<uint8_t>(~(1 << (bit % 8)));
  }
  setBits(expected, 0, s + 13, 20, 0x121);
  EXPECT_EQ(filtered, expected);
}

TEST(StandardFilters, RecognisedByLengthAndCrc) {
  InitCrcTables();
  std::vector<uint8_t> code(53, 0x5A);
  EXPECT_EQ(IdentifyStandardFilter(code.data(), 53), kFilterNone);
  EXPECT_EQ(IdentifyStandardFilter(code.data(), 0), kFilterNone);
}

}  // namespace
