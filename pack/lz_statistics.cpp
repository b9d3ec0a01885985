// Symbol counts, table lengths from counts and parser prices (see lz_statistics.h).
#include "pack/lz_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pack/lz_huffman.h"

namespace lz {
namespace {

template <size_t N>
void AddTo(std::array<uint32_t, N>& into, const std::array<uint32_t, N>& from) {
  for (size_t i = 0; i < N; ++i) into[i] += from[i];
}

template <size_t N>
void SubtractFrom(std::array<uint32_t, N>& from, const std::array<uint32_t, N>& counts) {
  for (size_t i = 0; i < N; ++i) from[i] -= counts[i];
}

template <size_t N>
void HalveAll(std::array<uint32_t, N>& counts) {
  for (uint32_t& count : counts) count = (count + 1) / 2;
}

// Lengths of one alphabet written into its place among the 404.
template <size_t N>
void LengthsInto(const std::array<uint32_t, N>& counts, TableLengths& lengths, int offset) {
  const std::vector<uint8_t> alphabet =
      LimitedCodeLengths(std::vector<uint32_t>(counts.begin(), counts.end()), kMaxCodeLength);
  for (size_t i = 0; i < N; ++i) lengths[offset + i] = alphabet[i];
}

template <size_t N>
bool AddBits(const std::array<uint32_t, N>& counts, const TableLengths& lengths, int offset,
             size_t& bits) {
  for (size_t i = 0; i < N; ++i) {
    if (counts[i] == 0) continue;
    if (lengths[offset + i] == 0) return false;
    bits += size_t{counts[i]} * lengths[offset + i];
  }
  return true;
}

// Prices of one alphabet: the information content of each symbol, rounded to whole bits
// and kept within the code length limit. Every symbol counts as seen half a time more
// than it was, so unseen ones get a finite (long) price. This stands in for the code
// lengths the block will get: close enough to steer a parser, and far cheaper to learn.
template <size_t N>
void PricesInto(const std::array<uint32_t, N>& counts, std::array<uint32_t, N>& prices) {
  double total = 0;
  for (uint32_t count : counts) total += count + 0.5;
  for (size_t i = 0; i < N; ++i) {
    const double bits = std::log2(total / (counts[i] + 0.5));
    prices[i] = static_cast<uint32_t>(std::clamp(std::lround(bits), 1L, long{kMaxCodeLength}));
  }
}

constexpr int kDistanceOffset = kMainAlphabetSize;
constexpr int kLowOffsetOffset = kDistanceOffset + kDistanceAlphabetSize;
constexpr int kRepeatLengthOffset = kLowOffsetOffset + kLowOffsetAlphabetSize;

}  // namespace

void SymbolStats::Add(const SymbolStats& other) {
  AddTo(main, other.main);
  AddTo(distance, other.distance);
  AddTo(low_offset, other.low_offset);
  AddTo(repeat_length, other.repeat_length);
}

void SymbolStats::Subtract(const SymbolStats& other) {
  SubtractFrom(main, other.main);
  SubtractFrom(distance, other.distance);
  SubtractFrom(low_offset, other.low_offset);
  SubtractFrom(repeat_length, other.repeat_length);
}

void SymbolStats::Halve() {
  HalveAll(main);
  HalveAll(distance);
  HalveAll(low_offset);
  HalveAll(repeat_length);
}

TableLengths LengthsFor(const SymbolStats& stats) {
  TableLengths lengths{};
  LengthsInto(stats.main, lengths, 0);
  LengthsInto(stats.distance, lengths, kDistanceOffset);
  LengthsInto(stats.low_offset, lengths, kLowOffsetOffset);
  LengthsInto(stats.repeat_length, lengths, kRepeatLengthOffset);
  return lengths;
}

size_t SymbolBits(const SymbolStats& stats, const TableLengths& lengths) {
  size_t bits = 0;
  const bool all_coded = AddBits(stats.main, lengths, 0, bits) &&
                         AddBits(stats.distance, lengths, kDistanceOffset, bits) &&
                         AddBits(stats.low_offset, lengths, kLowOffsetOffset, bits) &&
                         AddBits(stats.repeat_length, lengths, kRepeatLengthOffset, bits);
  return all_coded ? bits : std::numeric_limits<size_t>::max();
}

Prices Prices::From(const SymbolStats& stats) {
  Prices prices;
  PricesInto(stats.main, prices.main);
  PricesInto(stats.distance, prices.distance);
  PricesInto(stats.low_offset, prices.low_offset);
  PricesInto(stats.repeat_length, prices.repeat_length);
  return prices;
}

void PriceModel::Forget() {
  stats_ = SymbolStats{};
  seen_ = 0;
  prices_ = Prices::From(stats_);
  literal_price_ = 8;
}

void PriceModel::Learn(const Symbol* first, const Symbol* last) {
  SymbolStats stats;
  for (const Symbol* symbol = first; symbol != last; ++symbol) stats.Add(*symbol);
  Learn(stats, static_cast<size_t>(last - first));
}

void PriceModel::Learn(const SymbolStats& stats, size_t count) {
  stats_.Add(stats);
  seen_ += static_cast<uint32_t>(count);
  if (seen_ > kAgingThreshold) {
    stats_.Halve();
    seen_ /= 2;
  }
  prices_ = Prices::From(stats_);
  uint64_t literals = 0, literal_bits = 0;
  for (int byte = 0; byte < 256; ++byte) {
    literals += stats_.main[byte];
    literal_bits += uint64_t{stats_.main[byte]} * prices_.main[byte];
  }
  literal_price_ = literals == 0 ? 8 : static_cast<uint32_t>((literal_bits + literals / 2) / literals);
}

}  // namespace lz
