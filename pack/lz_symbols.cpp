// Symbol forms of matches and the history rules of the LZ stream (see lz_symbols.h).
// Callers only code matches that ChooseForm accepts.
#include "pack/lz_symbols.h"

#include <algorithm>
#include <stdexcept>

namespace lz {

FormChoice ChooseForm(const DistanceHistory& history, uint32_t length, uint32_t distance) {
  FormChoice choice;
  if (length == 0 || distance == 0 || distance > kMaxDistance) return choice;
  // Symbol 258 needs no length and leaves the history as it is: cheapest when it fits.
  if (history.last_length != 0 && length == history.last_length &&
      distance == history.last_distance) {
    choice.form = MatchForm::kRepeatLast;
    return choice;
  }
  if (length >= kMinRepeatMatch && length <= kMaxRepeatMatch) {
    for (int k = 0; k < 4; ++k) {
      if (history.recent[k] == distance) {
        choice.form = MatchForm::kRepeat;
        choice.recent_index = k;
        return choice;
      }
    }
  }
  if (length == 2 && distance <= kMaxShortDistance) {
    choice.form = MatchForm::kShort;
  } else if (length >= MinLongMatch(distance) && length <= MaxLongMatch(distance)) {
    choice.form = MatchForm::kLong;
  }
  return choice;
}

void AdvanceHistory(DistanceHistory& history, const FormChoice& choice, uint32_t length,
                    uint32_t distance) {
  switch (choice.form) {
    case MatchForm::kNone:
    case MatchForm::kRepeatLast:
      return;
    case MatchForm::kRepeat:
      for (int k = choice.recent_index; k > 0; --k) history.recent[k] = history.recent[k - 1];
      break;
    case MatchForm::kShort:
    case MatchForm::kLong:
      for (int k = 3; k > 0; --k) history.recent[k] = history.recent[k - 1];
      break;
  }
  history.recent[0] = distance;
  history.last_distance = distance;
  history.last_length = length;
}

Symbol CodeMatch(DistanceHistory& history, uint32_t length, uint32_t distance) {
  const FormChoice choice = ChooseForm(history, length, distance);
  Symbol symbol;
  switch (choice.form) {
    case MatchForm::kNone:
      throw std::logic_error("LZ match has no symbol form");
    case MatchForm::kRepeatLast:
      symbol.main = kRepeatLast;
      break;
    case MatchForm::kRepeat: {
      const uint32_t value = length - kMinRepeatMatch;
      const int slot = LengthSlot(value);
      symbol.main = static_cast<uint16_t>(kFirstRepeat + choice.recent_index);
      symbol.slot = static_cast<uint8_t>(slot);
      symbol.length_bits = kLengthBits[slot];
      symbol.length_extra = static_cast<uint16_t>(value - kLengthBase[slot]);
      break;
    }
    case MatchForm::kShort: {
      const int slot = ShortSlot(distance);
      symbol.main = static_cast<uint16_t>(kFirstShort + slot);
      symbol.distance_bits = kShortBits[slot];
      symbol.distance_extra = distance - 1 - kShortBase[slot];
      break;
    }
    case MatchForm::kLong: {
      const uint32_t value = length - MinLongMatch(distance);
      const int length_slot = LengthSlot(value);
      const int slot = DistanceSlot(distance);
      symbol.main = static_cast<uint16_t>(kFirstLong + length_slot);
      symbol.length_bits = kLengthBits[length_slot];
      symbol.length_extra = static_cast<uint16_t>(value - kLengthBase[length_slot]);
      symbol.slot = static_cast<uint8_t>(slot);
      symbol.distance_bits = kDistanceSlots.bits[slot];
      symbol.distance_extra = distance - 1 - kDistanceSlots.base[slot];
      break;
    }
  }
  AdvanceHistory(history, choice, length, distance);
  return symbol;
}

}  // namespace lz

namespace lz {

uint32_t LongestCodable(const DistanceHistory& history, uint32_t length, uint32_t distance) {
  // From the long-match maximum down: only lengths below a long match's minimum can fail,
  // so this loop takes a few steps at most.
  for (length = std::min(length, MaxLongMatch(distance)); length >= 2; --length) {
    if (MatchIsCodable(history, length, distance)) return length;
  }
  return 0;
}

}  // namespace lz
