/*
 * Turns filter records into definitions and pending invocations, and runs the invocations that are
 * due while the window is flushed. ParseFilterRecord reads a record's bits from its own memory
 * reader and resolves the filter number against filterTable_ and lastLengths_, which always grow
 * together. It creates a definition for a new number and, once the block's bounds pass, an
 * invocation that Enqueue places in pendingFilters_. Flush walks those slots in order: it writes
 * plain window spans up to each due block, runs the block through the machine, chains later
 * invocations on the same block, and writes the output in the block's place.
 */
#include "unpack/filter_queue.h"

#include <cstring>
#include <new>

#include "unpack/lz_format.h"
#include "util/memory.h"

using lz::kWindowMask;
using lz::kWindowSize;

namespace {

// The record's bits are read from at most this many of its bytes.
constexpr uint32_t kMaxRecordHeld = 32768;
constexpr uint32_t kMaxCodeSize = 0xFFFF;
constexpr uint32_t kMaxUserData = 0x10000;
// Bits of a record's flags: a filter number follows, 258 is added to the start, a length follows,
// registers follow, user data follows.
constexpr uint32_t kFlagNumber = 0x80;
constexpr uint32_t kFlagStartPlus258 = 0x40;
constexpr uint32_t kFlagLength = 0x20;
constexpr uint32_t kFlagRegisters = 0x10;
constexpr uint32_t kFlagUserData = 0x08;
// Far above what valid streams use (a few definitions of a few hundred
// commands, a few invocations waiting), and low enough that a hostile
// stream cannot make the queue take much memory: about 10 MB of commands.
constexpr size_t kMaxDefinitions = 1024;
// The pending limit counts pendingCount_; the command limit counts preparedCommands_, summed over
// every definition since the last reset.
constexpr size_t kMaxPending = 8192;
constexpr size_t kMaxPreparedCommands = 1 << 18;

// Little-endian, as the machine reads memory: 0x01020304 becomes 04 03 02 01.
void Put32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// n bytes of the record into out, 8 bits each; false when the record does
// not hold them.
bool ReadRecordBytes(BitReader& reader, uint32_t held, uint32_t n, GrowArray<uint8_t>* out,
                     size_t at) {
  // Testing n > held first keeps held - n from wrapping, so reads reach no further than the
  // record's held bytes.
  if (n > held || static_cast<uint32_t>(reader.Position()) > held - n) return false;
  // Bytes before `at` are kept; for global data these are the 0x40 fixed bytes.
  out->SetCount(at + n);
  for (uint32_t i = 0; i < n; ++i) (*out)[at + i] = static_cast<uint8_t>(reader.ReadBits(8));
  return !reader.Overrun();
}

}  // namespace

// The record is built in AllocChecked memory, so it must be freed through DeleteRecord, never with
// delete.
FilterRecord* FilterQueue::NewRecord() {
  void* memory = AllocChecked(sizeof(FilterRecord));
  return new (memory) FilterRecord();
}

void FilterQueue::DeleteRecord(FilterRecord* record) {
  if (record == nullptr) return;
  record->~FilterRecord();
  FreeMemory(record);
}

void FilterQueue::ResetFilters() {
  for (size_t i = 0; i < filterTable_.Count(); ++i) DeleteRecord(filterTable_[i]);
  for (size_t i = 0; i < pendingFilters_.Count(); ++i) DeleteRecord(pendingFilters_[i]);
  filterTable_.SetCount(0);
  pendingFilters_.SetCount(0);
  pendingCount_ = 0;
  preparedCommands_ = 0;
  lastLengths_.SetCount(0);
  lastFilterNumber_ = 0;
}

// Occupied slots move to the front in their order; the invocation takes
// the first empty slot after them.
void FilterQueue::Enqueue(FilterRecord* invocation) {
  // Compaction keeps record order, which the flush follows: [A, null, B] becomes [A, B, null], and
  // the invocation takes slot 2; a full array grows by one slot.
  size_t used = 0;
  for (size_t i = 0; i < pendingFilters_.Count(); ++i) {
    if (pendingFilters_[i] != nullptr) pendingFilters_[used++] = pendingFilters_[i];
  }
  for (size_t i = used; i < pendingFilters_.Count(); ++i) pendingFilters_[i] = nullptr;
  if (used == pendingFilters_.Count()) pendingFilters_.Push(nullptr);
  pendingFilters_[used] = invocation;
  ++pendingCount_;
}

bool FilterQueue::ParseFilterRecord(uint32_t flags, const uint8_t* bytes, uint32_t length,
                                    uint32_t fillPos, uint32_t writePos) {
  // The flush loads blocks into the machine's memory, so it exists before any invocation can be
  // queued.
  vm_.EnsureMemory();
  const uint32_t held = length < kMaxRecordHeld ? length : kMaxRecordHeld;
  BitReader reader;
  reader.AttachMemory(bytes, static_cast<int>(held));

  // Without a number the last filter is reused. A read value of 0 resets everything and defines
  // filter 0; any other value n means filter n - 1, so n = 3 gives filter 2.
  uint32_t number = lastFilterNumber_;
  if (flags & kFlagNumber) {
    const uint32_t n = ReadVmNumber(reader);
    if (n == 0) {
      ResetFilters();
      number = 0;
    } else {
      number = n - 1;
    }
  }
  // A number may only name an existing filter or the next new one; this keeps both tables the same
  // length.
  if (number > filterTable_.Count() || number > lastLengths_.Count()) return false;
  const bool isNew = number == filterTable_.Count();
  if ((isNew && filterTable_.Count() >= kMaxDefinitions) || pendingCount_ >= kMaxPending) return false;
  lastFilterNumber_ = number;
  FilterRecord* definition;
  if (isNew) {
    definition = NewRecord();
    filterTable_.Push(definition);
    lastLengths_.Push(0);
  } else {
    definition = filterTable_[number];
    // A new definition starts with useCount 0, and each reuse adds one, so the third invocation of
    // a filter sees 2.
    ++definition->useCount;
  }

  uint32_t start = ReadVmNumber(reader);
  if (flags & kFlagStartPlus258) start += 258;
  // Without a length, the last length used by this number applies; a new number has 0.
  const uint32_t regionLength = (flags & kFlagLength) ? ReadVmNumber(reader) : lastLengths_[number];
  // A block larger than the machine's work area, or one that would reach
  // past the data the window can hold ahead of what is written, can never
  // be filtered: the stream is damaged, and no invocation waits for it (it
  // would hold up every flush after it).
  if (regionLength > vm::kWorkAreaSize ||
      static_cast<uint64_t>(start) + regionLength > kWindowSize - lz::kFlushRoom) {
    return false;
  }
  lastLengths_[number] = regionLength;

  FilterRecord* invocation = NewRecord();
  // Zeros until the record's fields fill them: a record that fails on the
  // way still runs, on defined data.
  invocation->program.globalData.SetCount(vm::kGlobalSize);
  memset(invocation->program.globalData.Data(), 0, vm::kGlobalSize);
  Enqueue(invocation);
  invocation->useCount = definition->useCount;
  // The start counts forward from fillPos and wraps at the window size. A deferred invocation
  // begins at or past writePos as seen from fillPos; the next flush skips it once and clears the
  // flag.
  invocation->regionStart = (start + fillPos) & kWindowMask;
  invocation->regionLength = regionLength;
  invocation->deferred = writePos != fillPos && start >= ((writePos - fillPos) & kWindowMask);

  uint32_t* registers = invocation->program.initialRegisters;
  for (int i = 0; i < vm::kInitialRegisters; ++i) registers[i] = 0;
  // The defaults are R3 = global address, R4 = block length and R5 = use count. The 7-bit mask
  // chooses which of R0..R6 the record overrides, so mask 0x11 sets R0 and R4.
  registers[3] = vm::kGlobalAddress;
  registers[4] = invocation->regionLength;
  registers[5] = invocation->useCount;
  if (flags & kFlagRegisters) {
    const uint32_t mask = reader.ReadBits(7);
    for (int i = 0; i < vm::kInitialRegisters; ++i) {
      if (mask & (1u << i)) registers[i] = ReadVmNumber(reader);
    }
  }

  if (isNew) {
    // Only a new definition carries code, from 1 to 0xFFFF bytes, which must all lie inside the
    // held bytes.
    const uint32_t size = ReadVmNumber(reader);
    if (size == 0 || size > kMaxCodeSize) return false;
    GrowArray<uint8_t> code;
    if (!ReadRecordBytes(reader, held, size, &code, 0)) return false;
    vm_.PrepareProgram(code.Data(), size, &definition->program);
    preparedCommands_ += definition->program.commands.Count();
    // When the budget is exceeded, the definition keeps no commands, and ExecuteProgram then
    // leaves its blocks as they are.
    if (preparedCommands_ > kMaxPreparedCommands) {
      definition->program.commands.Reset();
      return false;
    }
  }
  // Sharing the commands lets a program that ExecuteProgram disables by its budget stay disabled
  // for every later invocation.
  invocation->program.sharedCommands = &definition->program.commands;
  const size_t staticSize = definition->program.staticData.Count();
  if (staticSize > 0 && staticSize < vm::kDataAreaSize) {
    invocation->program.staticData.SetCount(staticSize);
    memcpy(invocation->program.staticData.Data(), definition->program.staticData.Data(), staticSize);
  }

  GrowArray<uint8_t>& global = invocation->program.globalData;
  // R0..R6 fill bytes 0..27, followed by the block length at 0x1C and the use count at 0x2C. User
  // data of fewer than 0x10000 bytes is appended at 0x40.
  for (int i = 0; i < vm::kInitialRegisters; ++i) Put32(global.Data() + 4 * i, registers[i]);
  Put32(global.Data() + vm::kGlobalBlockLength, invocation->regionLength);
  Put32(global.Data() + vm::kGlobalUseCount, invocation->useCount);
  if (flags & kFlagUserData) {
    const uint32_t size = ReadVmNumber(reader);
    if (size >= kMaxUserData) return false;
    if (!ReadRecordBytes(reader, held, size, &global, vm::kGlobalSize)) return false;
  }
  return !reader.Overrun();
}

void FilterQueue::RunFilter(FilterRecord* invocation, int64_t writtenSize) {
  VmProgram& program = invocation->program;
  const uint64_t position = static_cast<uint64_t>(writtenSize);
  // The position in the file is the count of bytes of this entry written so far, split into its
  // low and high 32 bits.
  program.initialRegisters[6] = static_cast<uint32_t>(position);
  Put32(program.globalData.Data() + vm::kGlobalFilePositionLow, static_cast<uint32_t>(position));
  Put32(program.globalData.Data() + vm::kGlobalFilePositionHigh, static_cast<uint32_t>(position >> 32));
  vm_.ExecuteProgram(&program);
}

void FilterQueue::Flush(FilterWindow& window) {
  const uint8_t* data = window.Data();
  uint32_t border = window.WritePos();
  // border is the first unwritten window byte; room is how many decoded bytes lie past it, counted
  // modulo the window.
  uint32_t room = (window.FillPos() - border) & kWindowMask;
  for (size_t i = 0; i < pendingFilters_.Count(); ++i) {
    FilterRecord* invocation = pendingFilters_[i];
    if (invocation == nullptr) continue;
    if (invocation->deferred) {
      invocation->deferred = false;
      continue;
    }
    const uint32_t blockStart = invocation->regionStart;
    const uint32_t blockLength = invocation->regionLength;
    // With border 100 and fill 200, room is 100; a block starting at 300 gives distance 200 and
    // stays pending.
    if (((blockStart - border) & kWindowMask) >= room) continue;  // not in what is to be written
    if (border != blockStart) {
      window.WriteWindowSpan(border, blockStart);
      border = blockStart;
      room = (window.FillPos() - border) & kWindowMask;
    }
    // Clearing deferred here and on every later invocation lets the next flush consider them all.
    // writePos stays at the block's start, so the block's bytes are not written yet.
    if (blockLength > room) {
      // Not decoded whole yet: written up to its start, the rest waits.
      for (size_t j = i; j < pendingFilters_.Count(); ++j) {
        if (pendingFilters_[j] != nullptr) pendingFilters_[j]->deferred = false;
      }
      window.SetWritePos(border);
      return;
    }
    const uint32_t blockEnd = (blockStart + blockLength) & kWindowMask;
    // blockEnd 0 means the block ends exactly at the window's end; otherwise a wrapped block is
    // copied in two pieces.
    if (blockStart < blockEnd || blockEnd == 0) {
      vm_.LoadBlock(0, data + blockStart, blockLength);
    } else {
      vm_.LoadBlock(0, data + blockStart, kWindowSize - blockStart);
      vm_.LoadBlock(kWindowSize - blockStart, data, blockEnd);
    }
    RunFilter(invocation, window.WrittenSize());
    uint32_t outPosition = invocation->program.outputPosition;
    uint32_t outLength = invocation->program.outputLength;
    DeleteRecord(invocation);
    pendingFilters_[i] = nullptr;
    --pendingCount_;
    // An invocation chains when it has the same start, a length equal to the last output length,
    // and no deferral. Its input is the previous output, moved down to address 0.
    while (i + 1 < pendingFilters_.Count()) {
      FilterRecord* next = pendingFilters_[i + 1];
      if (next == nullptr || next->regionStart != blockStart || next->regionLength != outLength ||
          next->deferred) {
        break;
      }
      vm_.LoadBlock(0, vm_.Memory() + outPosition, outLength);
      RunFilter(next, window.WrittenSize());
      outPosition = next->program.outputPosition;
      outLength = next->program.outputLength;
      DeleteRecord(next);
      pendingFilters_[++i] = nullptr;
      --pendingCount_;
    }
    // The filtered output replaces the block's window bytes, and writing resumes after the block.
    window.WriteFiltered(vm_.Memory() + outPosition, outLength);
    border = blockEnd;
    room = (window.FillPos() - border) & kWindowMask;
  }
  window.WriteWindowSpan(border, window.FillPos());
  window.SetWritePos(window.FillPos());
}
