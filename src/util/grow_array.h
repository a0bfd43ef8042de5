// A growable array of plain elements (bytes, UTF-16 units, offsets).
//
// Growth: capacity becomes old + old / 4 + 32, or the needed count when that
// is larger; a count at or below the capacity only changes the count. Memory
// comes from the process heap and is not zero-filled; a failed allocation is
// the fatal memory error, and so is a count whose size in bytes does not fit
// in size_t (a count read from an archive must not wrap into a small block).
#pragma once

#include <type_traits>

#include "util/memory.h"
#include "util/types.h"

template <typename T>
class GrowArray {
  static_assert(std::is_trivially_copyable<T>::value, "GrowArray holds plain data only");

 public:
  GrowArray() = default;
  explicit GrowArray(size_t count) { SetCount(count); }
  ~GrowArray() { FreeMemory(data_); }
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;

  T* Data() { return data_; }
  const T* Data() const { return data_; }
  size_t Count() const { return count_; }
  size_t Capacity() const { return capacity_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

  void SetCount(size_t count) {
    if (count > capacity_) {
      size_t grown = capacity_ + capacity_ / 4 + 32;
      Reserve(count > grown ? count : grown);
    }
    count_ = count;
  }
  // A sum past SIZE_MAX stays SIZE_MAX, which no allocation can satisfy.
  void Add(size_t more) { SetCount(more > SIZE_MAX - count_ ? SIZE_MAX : count_ + more); }
  void Push(const T& value) {
    T copy = value;  // value may be an element, which growing would move
    Add(1);
    data_[count_ - 1] = copy;
  }
  // Releases the memory; count and capacity become 0.
  void Reset() {
    FreeMemory(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
  }

 private:
  void Reserve(size_t capacity) {
    data_ = static_cast<T*>(ResizeArrayChecked(data_, capacity, sizeof(T)));
    capacity_ = capacity;
  }

  T* data_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};
