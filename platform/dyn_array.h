// DynArray: the one growable array of the program (byte buffers, UTF-16 texts, lists).
// Growth is old + old/4 + 32 elements (or the needed count when larger); running out of
// memory, or a count that cannot be represented, is fatal (exit code 8).
// Elements are moved as raw bytes: use it for plain data (integers, pointers, POD records).
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/memory.h"
#include "shell/error_state.h"

template <typename T>
class DynArray {
 public:
  DynArray() = default;
  // Exactly n elements (uninitialised); Count = Capacity = n.
  explicit DynArray(int32_t n) {
    if (n > 0) Grow(n);
  }
  ~DynArray() { MemFree(Items); }
  DynArray(const DynArray&) = delete;
  DynArray& operator=(const DynArray&) = delete;

  // Count += n; reallocates by the growth rule when the capacity is exceeded.
  void Grow(int32_t n) {
    // Counts stay within int32 and the byte size within size_t; beyond that the
    // request can only come from damaged input and is treated as out of memory.
    if (n < 0 || n > kMaxCount - Count) ReportMemoryError();
    Count += n;
    if (Capacity >= Count) return;
    int64_t wanted = int64_t{Capacity} + Capacity / 4 + 32;
    if (wanted < Count) wanted = Count;
    if (wanted > kMaxCount) wanted = kMaxCount;
    T* grown = static_cast<T*>(MemRealloc(Items, static_cast<size_t>(wanted) * sizeof(T)));
    if (grown == nullptr) ReportMemoryError();
    Items = grown;
    Capacity = static_cast<int32_t>(wanted);
  }

  // A larger count grows; a smaller one only changes Count (the block never shrinks).
  void Resize(int32_t n) {
    if (n > Capacity)
      Grow(n - Count);
    else
      Count = n < 0 ? 0 : n;
  }

  void Push(const T& value) {
    Grow(1);
    Items[Count - 1] = value;
  }

  void Assign(const DynArray& other) {
    Reset();
    Resize(other.Count);
    if (other.Count > 0) memcpy(Items, other.Items, static_cast<size_t>(other.Count) * sizeof(T));
  }

  void Reset() {
    MemFree(Items);
    Items = nullptr;
    Count = 0;
    Capacity = 0;
  }

  T& operator[](int32_t i) { return Items[i]; }
  const T& operator[](int32_t i) const { return Items[i]; }

  T* Items = nullptr;
  int32_t Count = 0;
  int32_t Capacity = 0;

 private:
  // Largest element count: the block stays below 2 GB, so its byte size fits every size_t.
  static constexpr int32_t kMaxCount = static_cast<int32_t>(INT32_MAX / sizeof(T));
};
