// The filter machine: a small 32-bit register machine with 256 KB of its own
// memory that runs the filter programs a method-29 stream carries, to undo
// on a block of decoded output what the packer did to make it compress
// better. Programs are byte code, parsed once per filter definition into
// commands (PrepareProgram) and run once per invocation (ExecuteProgram);
// the seven common programs are recognised by their byte code and run as
// native code instead (standard_filters.h).
//
// Memory map: the block to filter is loaded at 0 and the output is written
// into the work area below 0x3C000; 0x3C000 holds the fixed global area
// (initial R0..R6, block length, output position and length, the block's
// place in the file, the invocation count), then the invocation's user data
// and the program's static data, and the stack grows down from 0x40000.
// Addresses wrap at 0x40000; four spare bytes past the end let a 32-bit
// access at 0x3FFFF stay inside. Values are little-endian.
//
// Whatever the byte code says, the machine stays inside its memory and ends:
// every run has a budget of 25 million jumps and steps, and a program that
// exhausts it is disabled for every later run.
#pragma once

#include "unpack/bit_reader.h"
#include "util/grow_array.h"
#include "util/types.h"

namespace vm {

constexpr uint32_t kMemorySize = 0x40000;
constexpr uint32_t kMemoryMask = kMemorySize - 1;
constexpr uint32_t kGlobalAddress = 0x3C000;
constexpr uint32_t kGlobalSize = 0x40;  // the fixed part
// Global and static data together take at most this much from kGlobalAddress.
constexpr uint32_t kDataAreaSize = 0x2000;
constexpr uint32_t kWorkAreaSize = kGlobalAddress;
// Offsets in the global area.
constexpr uint32_t kGlobalBlockLength = 0x1C;
constexpr uint32_t kGlobalOutputPosition = 0x20;
constexpr uint32_t kGlobalFilePositionLow = 0x24;
constexpr uint32_t kGlobalFilePositionHigh = 0x28;
constexpr uint32_t kGlobalUseCount = 0x2C;
constexpr int kRegisters = 8;
constexpr int kInitialRegisters = 7;  // R0..R6; R7 is the stack pointer

enum Opcode : uint32_t {
  kMov, kCmp, kAdd, kSub, kJz, kJnz, kInc, kDec, kJmp, kXor, kAnd, kOr, kTest, kJs, kJns, kJb,
  kJbe, kJa, kJae, kPush, kPop, kCall, kRet, kNot, kShl, kShr, kSar, kNeg, kPusha, kPopa, kPushf,
  kPopf, kMovzx, kMovsx, kXchg, kMul, kDiv, kAdc, kSbb, kNop,
  kStandard,  // runs a built-in filter; never read from byte code
  kOpcodeCount
};

enum OperandKind : uint32_t { kRegister, kImmediate, kMemory, kNone };

struct Operand {
  OperandKind kind;
  uint32_t value;  // register number, immediate value
  uint32_t base;   // constant part of a memory address
  bool indexed;    // a memory operand whose address adds register `value`
};

struct Command {
  uint32_t opcode;
  bool byteMode;
  Operand first, second;
};

}  // namespace vm

// A prepared program, or an invocation of one: an invocation runs its
// definition's commands (shared, so that a program disabled by its budget
// stays disabled) with data and registers of its own.
struct VmProgram {
  GrowArray<vm::Command> commands;
  const GrowArray<vm::Command>* sharedCommands = nullptr;  // used instead when set
  GrowArray<uint8_t> globalData;
  GrowArray<uint8_t> staticData;
  uint32_t initialRegisters[vm::kInitialRegisters] = {};
  uint32_t outputPosition = 0;
  uint32_t outputLength = 0;

  GrowArray<vm::Command>& Commands() {
    return sharedCommands != nullptr ? const_cast<GrowArray<vm::Command>&>(*sharedCommands)
                                     : commands;
  }
};

// The variable-length number of byte code and filter records.
uint32_t ReadVmNumber(BitReader& reader);

class FilterVm {
 public:
  FilterVm() = default;
  ~FilterVm();
  FilterVm(const FilterVm&) = delete;
  FilterVm& operator=(const FilterVm&) = delete;

  // The memory, allocated the first time (fatal memory error on failure)
  // and kept, never cleared, for the life of the machine.
  void EnsureMemory();
  bool HasMemory() const { return memory_ != nullptr; }

  // Parses size bytes of byte code into the program's commands and static
  // data. Never fails: code whose checksum byte is wrong becomes a program
  // that only returns and leaves its blocks as they are.
  void PrepareProgram(const uint8_t* code, uint32_t size, VmProgram* program);
  // Runs a prepared program on the block already loaded and sets its
  // output span (empty when it would reach past the memory).
  void ExecuteProgram(VmProgram* program);
  // Copies min(size, memory size - position) bytes to memory[position],
  // unless they already stand there.
  void LoadBlock(uint32_t position, const uint8_t* data, uint32_t size);

  uint8_t* Memory() { return memory_; }
  uint32_t& Register(int i) { return registers_[i]; }
  uint32_t Read32(uint32_t address) const;
  void Write32(uint32_t address, uint32_t value);

 private:
  // false when the budget ran out.
  bool RunCommands(vm::Command* commands, uint32_t count);
  uint8_t* memory_ = nullptr;
  uint32_t registers_[vm::kRegisters] = {};
  uint32_t flags_ = 0;
};
