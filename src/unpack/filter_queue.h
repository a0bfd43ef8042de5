// The filter queue: filter records read from the stream (LZ symbol 257, PPM
// escape 3) define filters and request invocations over blocks of the
// output ahead of the decode position; the window's flush runs each
// invocation once its block is decoded and hands on the filter's output in
// place of the window bytes. Invocations on the same block run one after
// another on the machine's memory (chained).
//
// Owns: the filter machine, the definitions, the pending invocations, the
// last block length per filter number. The Decompressor owns the queue;
// the window borrows it for its flush, the block decoders to queue records.
//
// Whatever a record says, its reads stay inside its bytes (a record that
// would need more fails), and the flush touches only the window and the
// machine's memory.
#pragma once

#include "unpack/filter_vm.h"
#include "util/grow_array.h"
#include "util/types.h"

// What the filtered flush needs of a window: its bytes and positions, the
// plain write of a span (limited by the entry's size) and the write of
// filtered output (whole). The decoder's LzWindow is one; a test's
// reference decoder brings its own.
class FilterWindow {
 public:
  virtual const uint8_t* Data() const = 0;
  virtual uint32_t FillPos() const = 0;
  virtual uint32_t WritePos() const = 0;
  virtual int64_t WrittenSize() const = 0;
  virtual void WriteWindowSpan(uint32_t start, uint32_t end) = 0;
  virtual void WriteFiltered(const uint8_t* data, uint32_t size) = 0;
  virtual void SetWritePos(uint32_t position) = 0;

 protected:
  ~FilterWindow() = default;
};

struct FilterRecord {
  uint32_t regionStart = 0;   // window index of the block's first byte
  uint32_t regionLength = 0;  // bytes in the block
  uint32_t useCount = 0;      // definition: invocations after the first; invocation: that count then
  bool deferred = false;      // the next flush passes this one over
  VmProgram program;
};

class FilterQueue {
 public:
  FilterQueue() = default;
  ~FilterQueue() { ResetFilters(); }
  FilterQueue(const FilterQueue&) = delete;
  FilterQueue& operator=(const FilterQueue&) = delete;

  // Forgets every definition and pending invocation: at every non-solid
  // start, and for a record that asks for it.
  void ResetFilters();
  bool HasPending() const { return pendingCount_ != 0; }

  // One record: flags and its length bytes as read from the stream; the
  // block start counts from the decode position fillPos, and a block that
  // starts at or past writePos (ahead of fillPos) waits a flush. false when
  // the record fails (the entry's decoding then ends); what it set up
  // before the failure stays.
  bool ParseFilterRecord(uint32_t flags, const uint8_t* bytes, uint32_t length, uint32_t fillPos,
                         uint32_t writePos);

  // Writes everything decoded and not yet written, filtered where
  // invocations are due; stops at the start of a block not yet complete.
  void Flush(FilterWindow& window);

  FilterVm& Machine() { return vm_; }

 private:
  FilterRecord* NewRecord();
  void DeleteRecord(FilterRecord* record);
  void Enqueue(FilterRecord* invocation);
  void RunFilter(FilterRecord* invocation, int64_t writtenSize);

  FilterVm vm_;
  GrowArray<FilterRecord*> filterTable_;
  GrowArray<FilterRecord*> pendingFilters_;  // null: an empty slot
  size_t pendingCount_ = 0;
  size_t preparedCommands_ = 0;  // over every definition
  GrowArray<uint32_t> lastLengths_;
  uint32_t lastFilterNumber_ = 0;
};
