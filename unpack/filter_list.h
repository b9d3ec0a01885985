// Growable list of pointers to filter slots (stored filters, pending runs). Grows by a
// quarter plus 32 entries; counts are capped by the callers, and a failed growth is false.
#pragma once
#include <cstdint>
#include <cstdlib>

struct FilterSlot;

class FilterList {
 public:
  FilterList() = default;
  ~FilterList() { free(items_); }
  FilterList(const FilterList&) = delete;
  FilterList& operator=(const FilterList&) = delete;

  uint32_t Count() const { return count_; }
  FilterSlot*& operator[](uint32_t i) { return items_[i]; }

  bool Push(FilterSlot* slot) {
    if (count_ == capacity_) {
      uint32_t grown = capacity_ + capacity_ / 4 + 32;
      FilterSlot** items = static_cast<FilterSlot**>(realloc(items_, grown * sizeof(FilterSlot*)));
      if (items == nullptr) return false;
      items_ = items;
      capacity_ = grown;
    }
    items_[count_++] = slot;
    return true;
  }
  void Clear() { count_ = 0; }

 private:
  FilterSlot** items_ = nullptr;
  uint32_t count_ = 0;
  uint32_t capacity_ = 0;
};
