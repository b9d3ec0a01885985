// Owned, resizable byte buffer for a filter's global and static data. Sizes come from the
// stream but are bounded by their callers (at most 0x40 + 0xFFFF bytes); allocation failure
// is reported as false and leaves the buffer as it was.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>

class FilterBytes {
 public:
  FilterBytes() = default;
  ~FilterBytes() { free(data_); }
  FilterBytes(const FilterBytes&) = delete;
  FilterBytes& operator=(const FilterBytes&) = delete;

  uint8_t* Data() { return data_; }
  const uint8_t* Data() const { return data_; }
  uint32_t Size() const { return size_; }

  // New bytes are zero: a program never sees leftovers of an earlier allocation.
  bool Resize(uint32_t size) {
    if (size > size_) {
      uint8_t* grown = static_cast<uint8_t*>(realloc(data_, size));
      if (grown == nullptr) return false;
      memset(grown + size_, 0, size - size_);
      data_ = grown;
    }
    size_ = size;
    return true;
  }
  bool Assign(const uint8_t* bytes, uint32_t size) {
    size_ = 0;
    if (!Resize(size)) return false;
    if (size > 0) memcpy(data_, bytes, size);
    return true;
  }
  void Clear() { size_ = 0; }
  // Takes over other's bytes; other is left empty.
  void TakeFrom(FilterBytes& other) {
    free(data_);
    data_ = other.data_;
    size_ = other.size_;
    other.data_ = nullptr;
    other.size_ = 0;
  }

 private:
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};
