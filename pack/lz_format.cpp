// Slot lookups for the LZ stream's length and distance tables (see lz_format.h).
// Callers pass values inside the ranges the tables cover.
#include "pack/lz_format.h"

namespace lz {

int LengthSlot(uint32_t value) {
  int slot = kLengthSlots - 1;
  while (kLengthBase[slot] > value) --slot;
  return slot;
}

int DistanceSlot(uint32_t distance) {
  // Binary search over the 60 bases: the slot is the last base not above distance - 1.
  const uint32_t offset = distance - 1;
  int low = 0, high = kDistanceSymbols - 1;
  while (low < high) {
    const int mid = (low + high + 1) / 2;
    if (kDistanceSlots.base[mid] <= offset) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

int ShortSlot(uint32_t distance) {
  int slot = kShortSlots - 1;
  while (kShortBase[slot] > distance - 1) --slot;
  return slot;
}

}  // namespace lz
