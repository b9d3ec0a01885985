// Turning literals and matches into the symbols of the LZ stream, with the decoder's
// distance history (recent distances, last match) kept in step. Parsers and the block
// writer share these rules, so what a parser prices is what the writer sends.
#pragma once
#include <array>
#include <cstdint>

#include "pack/lz_format.h"

namespace lz {

// One coded item: a main-alphabet symbol and the fields that follow it in the stream.
// Eight bytes: parsers produce millions of them, and every pass over them streams memory.
// The numbers of extra bits follow from the symbol and the slot (kLengthSlots, kShortDistanceSlots,
// kDistanceSlots).
struct Symbol {
  uint16_t main = 0;
  uint8_t slot = 0;             // repeat-length slot (259..262) or distance slot (271..298)
  uint8_t length_extra = 0;     // extra length bits' value (repeat and long matches)
  uint32_t distance_extra = 0;  // long matches with slot > 9: low four go as low offset
};

// The decoder's match history: what symbols 258..270 refer to.
struct DistanceHistory {
  std::array<uint32_t, 4> recent{};  // index 0 newest
  uint32_t last_distance = 0;
  uint32_t last_length = 0;
};

enum class MatchForm { kNone, kRepeatLast, kRepeat, kShort, kLong };

struct FormChoice {
  MatchForm form = MatchForm::kNone;
  int recent_index = 0;  // for kRepeat
};

// The cheapest form that carries this match in the given history, or kNone.
inline FormChoice ChooseForm(const DistanceHistory& history, uint32_t length, uint32_t distance) {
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

inline bool MatchIsCodable(const DistanceHistory& history, uint32_t length, uint32_t distance) {
  return ChooseForm(history, length, distance).form != MatchForm::kNone;
}

inline Symbol CodeLiteral(uint8_t byte) {
  Symbol symbol;
  symbol.main = byte;
  return symbol;
}

// The history after a match, without building its symbol (for parsers).
inline void AdvanceHistory(DistanceHistory& history, const FormChoice& choice, uint32_t length,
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

// The symbol of a match in a form ChooseForm gave (not kNone), history not moved.
inline Symbol SymbolOf(const FormChoice& choice, uint32_t length, uint32_t distance) {
  Symbol symbol;
  switch (choice.form) {
    case MatchForm::kNone:
      break;
    case MatchForm::kRepeatLast:
      symbol.main = kLastMatchSymbol;
      break;
    case MatchForm::kRepeat: {
      const uint32_t value = length - kMinRepeatMatch;
      const int slot = LengthSlot(value);
      symbol.main = static_cast<uint16_t>(kFirstRepeatSymbol + choice.recent_index);
      symbol.slot = static_cast<uint8_t>(slot);
      symbol.length_extra = static_cast<uint8_t>(value - kLengthSlots.base[slot]);
      break;
    }
    case MatchForm::kShort: {
      const int slot = ShortSlot(distance);
      symbol.main = static_cast<uint16_t>(kFirstShortSymbol + slot);
      symbol.distance_extra = distance - 1 - kShortDistanceSlots.base[slot];
      break;
    }
    case MatchForm::kLong: {
      const uint32_t value = length - MinLongMatch(distance);
      const int length_slot = LengthSlot(value);
      const int slot = DistanceSlot(distance);
      symbol.main = static_cast<uint16_t>(kFirstLongSymbol + length_slot);
      symbol.length_extra = static_cast<uint8_t>(value - kLengthSlots.base[length_slot]);
      symbol.slot = static_cast<uint8_t>(slot);
      symbol.distance_extra = distance - 1 - kDistanceSlots.base[slot];
      break;
    }
  }
  return symbol;
}

// A match no form carries (a parser's fault): throws std::logic_error.
[[noreturn]] void ThrowUncodableMatch();

// Codes a codable match and moves the history on as the decoder will. Throws
// std::logic_error for a match no form carries.
inline Symbol CodeMatch(DistanceHistory& history, uint32_t length, uint32_t distance) {
  const FormChoice choice = ChooseForm(history, length, distance);
  if (choice.form == MatchForm::kNone) ThrowUncodableMatch();
  const Symbol symbol = SymbolOf(choice, length, distance);
  AdvanceHistory(history, choice, length, distance);
  return symbol;
}

// The longest length up to `length` that some form carries at this distance, or 0.
inline uint32_t LongestCodable(const DistanceHistory& history, uint32_t length, uint32_t distance) {
  if (distance == 0 || distance > kMaxDistance) return 0;
  length = length < MaxLongMatch(distance) ? length : MaxLongMatch(distance);
  // Every length from a long match's minimum up is carried; below it only the repeat forms
  // and the short match can, so this loop takes a few steps at most.
  if (length >= MinLongMatch(distance)) return length;
  for (; length >= 2; --length) {
    if (MatchIsCodable(history, length, distance)) return length;
  }
  return 0;
}

}  // namespace lz
