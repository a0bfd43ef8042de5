#include "unpack/filter_vm.h"

#include <cstring>

#include "unpack/standard_filters.h"
#include "util/memory.h"

using namespace vm;

namespace {

// The memory plus four spare bytes for a 32-bit access at its last address.
constexpr uint32_t kAllocatedMemory = kMemorySize + 4;
constexpr int kMaxCodeHeld = 32768;

struct OpcodeInfo {
  uint8_t operands;
  bool byteMode;  // a byte-mode bit follows the opcode
  bool jumps;     // a one-operand jump or call: an immediate is a command index
};

constexpr OpcodeInfo kOpcodes[kOpcodeCount] = {
    {2, true, false},  {2, true, false},  {2, true, false},  {2, true, false},   // mov cmp add sub
    {1, false, true},  {1, false, true},  {1, true, false},  {1, true, false},   // jz jnz inc dec
    {1, false, true},  {2, true, false},  {2, true, false},  {2, true, false},   // jmp xor and or
    {2, true, false},  {1, false, true},  {1, false, true},  {1, false, true},   // test js jns jb
    {1, false, true},  {1, false, true},  {1, false, true},  {1, false, false},  // jbe ja jae push
    {1, false, false}, {1, false, true},  {0, false, false}, {1, true, false},   // pop call ret not
    {2, true, false},  {2, true, false},  {2, true, false},  {1, true, false},   // shl shr sar neg
    {0, false, false}, {0, false, false}, {0, false, false}, {0, false, false},  // pusha popa pushf popf
    {2, false, false}, {2, false, false}, {2, true, false},  {2, true, false},   // movzx movsx xchg mul
    {2, true, false},  {2, true, false},  {2, true, false},  {0, false, false},  // div adc sbb nop
    {1, false, false},                                                           // standard
};

Operand ReadOperand(BitReader& reader, bool byteMode) {
  Operand op = {kNone, 0, 0, false};
  const uint32_t v = reader.Peek16();
  if (v & 0x8000) {
    op.kind = kRegister;
    op.value = (v >> 12) & 7;
    reader.Skip(4);
  } else if ((v & 0xC000) == 0) {
    op.kind = kImmediate;
    reader.Skip(2);
    op.value = byteMode ? reader.ReadBits(8) : ReadVmNumber(reader);
  } else {
    op.kind = kMemory;
    if ((v & 0x2000) == 0) {
      op.value = (v >> 10) & 7;
      op.indexed = true;
      reader.Skip(6);
    } else if ((v & 0x1000) == 0) {
      op.value = (v >> 9) & 7;
      op.indexed = true;
      reader.Skip(7);
      op.base = ReadVmNumber(reader);
    } else {
      reader.Skip(4);
      op.base = ReadVmNumber(reader);
    }
  }
  return op;
}

// An immediate jump operand counts relative to the command for small values.
uint32_t JumpTarget(int32_t v, int32_t index) {
  if (v >= 256) return static_cast<uint32_t>(v - 256);
  if (v >= 136) return static_cast<uint32_t>(index + v - 264);
  if (v >= 16) return static_cast<uint32_t>(index + v - 8);
  if (v >= 8) return static_cast<uint32_t>(index + v - 16);
  return static_cast<uint32_t>(index + v);
}

Command Ret() { return Command{kRet, false, {kNone, 0, 0, false}, {kNone, 0, 0, false}}; }

}  // namespace

uint32_t ReadVmNumber(BitReader& reader) {
  const uint32_t v = reader.Peek16();
  switch (v >> 14) {
    case 0:
      reader.Skip(6);
      return (v >> 10) & 0xF;
    case 1:
      if ((v & 0x3C00) != 0) {
        reader.Skip(10);
        return (v >> 6) & 0xFF;
      }
      reader.Skip(14);
      return 0xFFFFFF00u | ((v >> 2) & 0xFF);
    case 2:
      reader.Skip(2);
      return reader.ReadBits(16);
    default: {
      reader.Skip(2);
      const uint32_t high = reader.ReadBits(16);
      return (high << 16) | reader.ReadBits(16);
    }
  }
}

FilterVm::~FilterVm() { FreeMemory(memory_); }

void FilterVm::EnsureMemory() {
  if (memory_ != nullptr) return;
  // Zeroed once, so that what a program reads before anything was written
  // is never the heap's old contents.
  memory_ = static_cast<uint8_t*>(AllocChecked(kAllocatedMemory));
  memset(memory_, 0, kAllocatedMemory);
}

uint32_t FilterVm::Read32(uint32_t address) const {
  const uint8_t* p = memory_ + (address & kMemoryMask);
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void FilterVm::Write32(uint32_t address, uint32_t value) {
  uint8_t* p = memory_ + (address & kMemoryMask);
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

void FilterVm::LoadBlock(uint32_t position, const uint8_t* data, uint32_t size) {
  if (position >= kMemorySize || data == memory_ + position) return;
  const uint32_t room = kMemorySize - position;
  memmove(memory_ + position, data, size < room ? size : room);
}

void FilterVm::PrepareProgram(const uint8_t* code, uint32_t size, VmProgram* program) {
  program->commands.SetCount(0);
  program->staticData.SetCount(0);
  const int held = size < static_cast<uint32_t>(kMaxCodeHeld) ? static_cast<int>(size) : kMaxCodeHeld;
  uint8_t checksum = 0;
  for (uint32_t i = 1; i < size; ++i) checksum ^= code[i];
  if (size > 0 && checksum == code[0]) {
    const int standard = IdentifyStandardFilter(code, size);
    if (standard != 0) {
      Command command = Ret();
      command.opcode = kStandard;
      command.first.value = static_cast<uint32_t>(standard);
      program->commands.Push(command);
    } else {
      BitReader reader;
      reader.AttachMemory(code, held);
      reader.Skip(8);
      if (reader.ReadBits(1)) {
        uint32_t count = ReadVmNumber(reader) + 1;
        for (; count > 0 && reader.Position() < held; --count) {
          program->staticData.Push(static_cast<uint8_t>(reader.ReadBits(8)));
        }
      }
      // Parsing stops at the end of the code held: what lies beyond is
      // never read.
      while (reader.Position() < held) {
        Command command;
        command.opcode = (reader.Peek16() & 0x8000) ? reader.ReadBits(6) - 24 : reader.ReadBits(4);
        const OpcodeInfo& info = kOpcodes[command.opcode];
        command.byteMode = info.byteMode && reader.ReadBits(1) != 0;
        command.first = command.second = Operand{kNone, 0, 0, false};
        if (info.operands >= 1) command.first = ReadOperand(reader, command.byteMode);
        if (info.operands == 2) command.second = ReadOperand(reader, command.byteMode);
        if (info.jumps && command.first.kind == kImmediate) {
          command.first.value = JumpTarget(static_cast<int32_t>(command.first.value),
                                           static_cast<int32_t>(program->commands.Count()));
        }
        program->commands.Push(command);
      }
    }
  }
  program->commands.Push(Ret());
}

void FilterVm::ExecuteProgram(VmProgram* program) {
  for (int i = 0; i < kInitialRegisters; ++i) registers_[i] = program->initialRegisters[i];
  const uint32_t global =
      program->globalData.Count() < kDataAreaSize ? static_cast<uint32_t>(program->globalData.Count()) : kDataAreaSize;
  if (global != 0) memcpy(memory_ + kGlobalAddress, program->globalData.Data(), global);
  const uint32_t staticRoom = kDataAreaSize - global;
  const uint32_t statics = program->staticData.Count() < staticRoom
                               ? static_cast<uint32_t>(program->staticData.Count())
                               : staticRoom;
  if (statics != 0) memcpy(memory_ + kGlobalAddress + global, program->staticData.Data(), statics);
  registers_[kRegisters - 1] = kMemorySize;  // the stack pointer, R7
  flags_ = 0;
  // A definition whose record failed before its code was read has no
  // commands: its blocks pass through as they are.
  GrowArray<Command>& commands = program->Commands();
  if (commands.Count() != 0 &&
      !RunCommands(commands.Data(), static_cast<uint32_t>(commands.Count()))) {
    commands[0].opcode = kRet;
  }
  uint32_t position = Read32(kGlobalAddress + kGlobalOutputPosition) & kMemoryMask;
  uint32_t length = Read32(kGlobalAddress + kGlobalBlockLength) & kMemoryMask;
  if (position + length >= kMemorySize) position = length = 0;
  program->outputPosition = position;
  program->outputLength = length;
}
