// The filter machine's interpreter: every instruction with its flags.
#include "unpack/filter_vm.h"
#include "unpack/standard_filters.h"

using namespace vm;

namespace {

// Instruction budget. Every executed command spends one unit, but running out is checked only on a
// jump, CALL or RET, where RunCommands then returns false.
constexpr int32_t kBudget = 25000000;
constexpr uint32_t kCarry = 0x1;
constexpr uint32_t kZero = 0x2;
constexpr uint32_t kSign = 0x80000000;
constexpr int kStackPointer = 7;

// Z/S of a result, and the carry when the condition holds and the result
// is not 0.
uint32_t Flags(uint32_t r, bool carry = false) {
  if (r == 0) return kZero;
  return (r & kSign) | (carry ? kCarry : 0);
}

// Where an operand lives for one instruction: a register or an immediate
// (the command's own value, so that a store into it lasts), or a memory
// address.
class Place {
 public:
  // Register numbers are masked to 0..7, and memory addresses wrap through kMemoryMask. An
  // immediate points at op.value itself, so a Set into it changes the command for later passes.
  Place(FilterVm& machine, Operand& op) : machine_(machine) {
    if (op.kind == kRegister) {
      word_ = &machine.Register(static_cast<int>(op.value & 7));
    } else if (op.kind == kMemory) {
      uint32_t address = op.base;
      if (op.indexed) address += machine.Register(static_cast<int>(op.value & 7));
      address_ = address & kMemoryMask;
    } else {
      word_ = &op.value;
    }
  }
  uint32_t Get(bool byteMode) const {
    if (word_ != nullptr) return byteMode ? (*word_ & 0xFF) : *word_;
    return byteMode ? machine_.Memory()[address_] : machine_.Read32(address_);
  }
  void Set(bool byteMode, uint32_t value) {
    if (word_ != nullptr) {
      *word_ = byteMode ? ((*word_ & ~0xFFu) | (value & 0xFF)) : value;
    } else if (byteMode) {
      machine_.Memory()[address_] = static_cast<uint8_t>(value);
    } else {
      machine_.Write32(address_, value);
    }
  }

 private:
  FilterVm& machine_;
  uint32_t* word_ = nullptr;
  uint32_t address_ = 0;
};

}  // namespace

// Returns true when control leaves the program (a jump or RET target at or past count, or RET with
// sp at or past kMemorySize), and false when the budget runs out.
bool FilterVm::RunCommands(Command* commands, uint32_t count) {
  int32_t budget = kBudget;
  uint32_t& sp = registers_[kStackPointer];
  uint32_t at = 0;
  for (;;) {
    Command& c = commands[at];
    // Both operands are resolved before the instruction runs, so a memory address uses the index
    // register's value from before any change this instruction makes.
    Place first(*this, c.first);
    Place second(*this, c.second);
    const bool bytes = c.byteMode;
    bool jump = false;
    uint32_t target = 0;
    switch (c.opcode) {
      case kMov:
        first.Set(bytes, second.Get(bytes));
        break;
      case kCmp: {
        const uint32_t a = first.Get(bytes), r = a - second.Get(bytes);
        // The borrow shows as r > a. Example: 1 - 2 = 0xFFFFFFFF, which sets carry and sign.
        flags_ = Flags(r, r > a);
        break;
      }
      case kAdd: {
        const uint32_t a = first.Get(bytes), r = a + second.Get(bytes);
        // Example: 0xFFFFFFFF + 2 = 1 < 0xFFFFFFFF, so carry is set.
        flags_ = Flags(r, r < a);
        first.Set(bytes, r);
        break;
      }
      case kSub: {
        const uint32_t a = first.Get(bytes), r = a - second.Get(bytes);
        flags_ = Flags(r, r > a);
        first.Set(bytes, r);
        break;
      }
      case kJz: jump = (flags_ & kZero) != 0; break;
      case kJnz: jump = (flags_ & kZero) == 0; break;
      case kInc: {
        const uint32_t r = first.Get(bytes) + 1;
        flags_ = Flags(r);
        first.Set(bytes, r);
        break;
      }
      case kDec: {
        const uint32_t r = first.Get(bytes) - 1;
        flags_ = Flags(r);
        first.Set(bytes, r);
        break;
      }
      case kJmp: jump = true; break;
      case kXor: case kAnd: case kOr: case kTest: {
        const uint32_t a = first.Get(bytes), b = second.Get(bytes);
        const uint32_t r = c.opcode == kXor ? a ^ b : c.opcode == kOr ? a | b : a & b;
        flags_ = Flags(r);
        if (c.opcode != kTest) first.Set(bytes, r);
        break;
      }
      case kJs: jump = (flags_ & kSign) != 0; break;
      case kJns: jump = (flags_ & kSign) == 0; break;
      case kJb: jump = (flags_ & kCarry) != 0; break;
      case kJbe: jump = (flags_ & (kCarry | kZero)) != 0; break;
      case kJa: jump = (flags_ & (kCarry | kZero)) == 0; break;
      case kJae: jump = (flags_ & kCarry) == 0; break;
      case kPush:
        // The stack grows downward; sp is lowered before the word is written.
        sp -= 4;
        Write32(sp, first.Get(false));
        break;
      case kPop:
        first.Set(false, Read32(sp));
        sp += 4;
        break;
      case kCall:
        sp -= 4;
        Write32(sp, at + 1);
        jump = true;
        break;
      case kRet:
        if (sp >= kMemorySize) return true;
        target = Read32(sp);
        if (target >= count) return true;
        sp += 4;
        if (--budget <= 0) return false;
        at = target;
        continue;
      case kNot:
        first.Set(bytes, ~first.Get(bytes));
        break;
      case kShl: case kShr: case kSar: {
        const uint32_t a = first.Get(bytes), b = second.Get(bytes);
        // `before` is the position of the last bit shifted out. Example: SHL of 0x40000000 by 2
        // gives before = 1, and a << 1 = 0x80000000 has its top bit set, so carry is set.
        const uint32_t shift = b & 31, before = (b - 1) & 31;
        uint32_t r;
        bool carry;
        if (c.opcode == kShl) {
          r = a << shift;
          carry = ((a << before) & kSign) != 0;
        } else if (c.opcode == kShr) {
          r = a >> shift;
          carry = ((a >> before) & 1) != 0;
        } else {
          r = static_cast<uint32_t>(static_cast<int32_t>(a) >> shift);
          carry = ((static_cast<int32_t>(a) >> before) & 1) != 0;
        }
        flags_ = (r == 0 ? kZero : (r & kSign)) | (carry ? kCarry : 0);
        first.Set(bytes, r);
        break;
      }
      case kNeg: {
        const uint32_t r = 0u - first.Get(bytes);
        // NEG sets carry for every nonzero result.
        flags_ = r == 0 ? kZero : (kCarry | (r & kSign));
        first.Set(bytes, r);
        break;
      }
      case kPusha:
        // Register i goes to sp - 4 - 4i, so register 7 lands at the new sp and holds the stack
        // pointer from before PUSHA.
        for (int i = 0; i < kRegisters; ++i) Write32(sp - 4 - 4 * i, registers_[i]);
        sp -= 32;
        break;
      case kPopa: {
        const uint32_t base = sp;
        // Register 7 is loaded from the word at sp, which PUSHA filled with the earlier stack
        // pointer. That load is the only way POPA moves sp.
        for (int i = 0; i < kRegisters; ++i) registers_[7 - i] = Read32(base + 4 * i);
        break;
      }
      case kPushf:
        sp -= 4;
        Write32(sp, flags_);
        break;
      case kPopf:
        flags_ = Read32(sp);
        sp += 4;
        break;
      case kMovzx:
        first.Set(false, second.Get(true));
        break;
      case kMovsx:
        // Example: byte 0x80 becomes 0xFFFFFF80.
        first.Set(false, static_cast<uint32_t>(static_cast<int8_t>(second.Get(true))));
        break;
      case kXchg: {
        const uint32_t a = first.Get(bytes);
        first.Set(bytes, second.Get(bytes));
        second.Set(bytes, a);
        break;
      }
      case kMul:
        first.Set(bytes, first.Get(bytes) * second.Get(bytes));
        break;
      case kDiv: {
        const uint32_t b = second.Get(bytes);
        // A zero divisor leaves the first operand as it was; flags are never touched.
        if (b != 0) first.Set(bytes, first.Get(bytes) / b);
        break;
      }
      case kAdc: {
        const uint32_t carry = flags_ & kCarry;
        const uint32_t a = first.Get(bytes), r = a + second.Get(bytes) + carry;
        // r == a with a carry in means the second operand was 0xFFFFFFFF. Example: 5 + 0xFFFFFFFF
        // + 1 = 5, which sets carry.
        flags_ = Flags(r, r < a || (r == a && carry));
        first.Set(bytes, r);
        break;
      }
      case kSbb: {
        const uint32_t carry = flags_ & kCarry;
        const uint32_t a = first.Get(bytes), r = a - second.Get(bytes) - carry;
        flags_ = Flags(r, r > a || (r == a && carry));
        first.Set(bytes, r);
        break;
      }
      case kStandard:
        // The first operand's value selects the standard filter.
        RunStandardFilter(*this, static_cast<int>(c.first.value));
        break;
      default:  // kNop
        break;
    }
    if (jump) {
      // The target is the first operand read as a full 32-bit value. Jumping at or past count ends
      // the run with success.
      target = first.Get(false);
      if (target >= count) return true;
      if (--budget <= 0) return false;
      at = target;
      continue;
    }
    // Ordinary steps spend budget without checking it.
    --budget;
    ++at;
    // The final RET stands at count - 1, so a program never runs off its end.
  }
}
