// Symbol counts of the four LZ alphabets and the bit prices derived from them. Counts feed
// the block writer's tables and the splitter's estimates; prices steer the optimal parser.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "pack/lz_format.h"
#include "pack/lz_symbols.h"

namespace lz {

struct SymbolStats {
  std::array<uint32_t, kMainAlphabetSize> main{};
  std::array<uint32_t, kDistanceAlphabetSize> distance{};
  std::array<uint32_t, kLowOffsetAlphabetSize> low_offset{};
  std::array<uint32_t, kRepeatLengthAlphabetSize> repeat_length{};

  // Counts a symbol with its low four distance bits as a plain low offset (the repeat
  // symbol 16 is the block writer's decision, made when the block is sent).
  void Add(const Symbol& symbol) {
    ++main[symbol.main];
    if (symbol.main >= kFirstLongSymbol) {
      ++distance[symbol.slot];
      if (symbol.slot > kLastPlainDistanceSlot) ++low_offset[symbol.distance_extra & 15];
    } else if (symbol.main >= kFirstRepeatSymbol && symbol.main < kFirstShortSymbol) {
      ++repeat_length[symbol.slot];
    }
  }
  void Add(const SymbolStats& other);
  // Takes away counts that were added before.
  void Subtract(const SymbolStats& other);
  void Halve();
};

// Whether a long match's slot sends its low four bits through the low-offset alphabet.
inline bool UsesLowOffset(const Symbol& symbol) {
  return symbol.main >= kFirstLongSymbol && symbol.slot > kLastPlainDistanceSlot;
}

// Code lengths of the four alphabets in the order the stream sends them (404 values).
using TableLengths = std::array<uint8_t, kCodeLengthCount>;

// Optimal 15-bit-limited lengths for these counts.
TableLengths LengthsFor(const SymbolStats& stats);

// Bits the symbols counted in stats take with the given lengths (extra bits excluded), or
// SIZE_MAX when a counted symbol has no code.
size_t SymbolBits(const SymbolStats& stats, const TableLengths& lengths);

// Bit prices of every symbol, for parsers.
struct Prices {
  std::array<uint32_t, kMainAlphabetSize> main{};
  std::array<uint32_t, kDistanceAlphabetSize> distance{};
  std::array<uint32_t, kLowOffsetAlphabetSize> low_offset{};
  std::array<uint32_t, kRepeatLengthAlphabetSize> repeat_length{};

  // Prices from counts; symbols never seen get the price of a rare one.
  static Prices From(const SymbolStats& stats);

  // Distance part of a long match at this distance (slot, extra bits, low offset).
  uint32_t LongDistancePrice(uint32_t distance_value) const {
    const uint32_t slot = static_cast<uint32_t>(DistanceSlot(distance_value));
    const uint32_t bits = kDistanceSlots.bits[slot];
    if (slot > kLastPlainDistanceSlot) {
      const uint32_t extra = distance_value - 1 - kDistanceSlots.base[slot];
      return distance[slot] + (bits - 4) + low_offset[extra & 15];
    }
    return distance[slot] + bits;
  }
  // Whole price of a match, given its form; long_distance_price from LongDistancePrice.
  uint32_t MatchPrice(const FormChoice& choice, uint32_t length, uint32_t distance_value,
                      uint32_t long_distance_price) const {
    switch (choice.form) {
      case MatchForm::kRepeatLast:
        return main[kLastMatchSymbol];
      case MatchForm::kRepeat: {
        const int slot = LengthSlot(length - kMinRepeatMatch);
        return main[kFirstRepeatSymbol + choice.recent_index] + repeat_length[slot] + kLengthSlots.bits[slot];
      }
      case MatchForm::kShort: {
        const int slot = ShortSlot(distance_value);
        return main[kFirstShortSymbol + slot] + kShortDistanceSlots.bits[slot];
      }
      case MatchForm::kLong: {
        const int slot = LengthSlot(length - MinLongMatch(distance_value));
        return main[kFirstLongSymbol + slot] + kLengthSlots.bits[slot] + long_distance_price;
      }
      case MatchForm::kNone:
        break;
    }
    return std::numeric_limits<uint32_t>::max() / 2;
  }
};

// Prices that follow the data: recent symbol counts, aged so that old data fades.
class PriceModel {
 public:
  PriceModel() { Forget(); }
  void Forget();
  void Learn(const Symbol* first, const Symbol* last);
  // The same for symbols already counted: `stats` holds the counts of `count` symbols.
  void Learn(const SymbolStats& stats, size_t count);
  const Prices& prices() const { return prices_; }
  // Average literal price, for judging whether a match beats the bytes it covers.
  uint32_t literal_price() const { return literal_price_; }

 private:
  // Counts are halved when the main alphabet has seen this many symbols.
  static constexpr uint32_t kAgingThreshold = 1 << 16;
  SymbolStats stats_;
  uint32_t seen_ = 0;
  Prices prices_;
  uint32_t literal_price_ = 8;
};

}  // namespace lz
