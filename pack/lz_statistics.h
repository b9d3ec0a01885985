// Symbol counts of the four LZ alphabets and the bit prices derived from them. Counts feed
// the block writer's tables and the splitter's estimates; prices steer the optimal parser.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_format.h"
#include "pack/lz_symbols.h"

namespace lz {

struct SymbolStats {
  std::array<uint32_t, kMainSymbols> main{};
  std::array<uint32_t, kDistanceSymbols> distance{};
  std::array<uint32_t, kLowOffsetSymbols> low_offset{};
  std::array<uint32_t, kRepeatLengthSymbols> repeat_length{};

  // Counts a symbol with its low four distance bits as a plain low offset (the repeat
  // symbol 16 is the block writer's decision, made when the block is sent).
  void Add(const Symbol& symbol);
  void Add(const SymbolStats& other);
  void Halve();
};

// Whether a long match's slot sends its low four bits through the low-offset alphabet.
inline bool UsesLowOffset(const Symbol& symbol) {
  return symbol.main >= kFirstLong && symbol.slot > kLastDirectDistanceSlot;
}

// Code lengths of the four alphabets in the order the stream sends them (404 values).
using TableLengths = std::array<uint8_t, kTableLengths>;

// Optimal 15-bit-limited lengths for these counts.
TableLengths LengthsFor(const SymbolStats& stats);

// Bits the symbols counted in stats take with the given lengths (extra bits excluded), or
// SIZE_MAX when a counted symbol has no code.
size_t SymbolBits(const SymbolStats& stats, const TableLengths& lengths);

// Bit prices of every symbol, for parsers.
struct Prices {
  std::array<uint32_t, kMainSymbols> main{};
  std::array<uint32_t, kDistanceSymbols> distance{};
  std::array<uint32_t, kLowOffsetSymbols> low_offset{};
  std::array<uint32_t, kRepeatLengthSymbols> repeat_length{};

  // Prices from counts; symbols never seen get the price of a rare one.
  static Prices From(const SymbolStats& stats);

  // Distance part of a long match at this distance (slot, extra bits, low offset).
  uint32_t LongDistancePrice(uint32_t distance) const;
  // Whole price of a match, given its form; long_distance_price from LongDistancePrice.
  uint32_t MatchPrice(const FormChoice& choice, uint32_t length, uint32_t distance,
                      uint32_t long_distance_price) const;
};

// Prices that follow the data: recent symbol counts, aged so that old data fades.
class PriceModel {
 public:
  PriceModel() { Forget(); }
  void Forget();
  void Learn(const Symbol* first, const Symbol* last);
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
