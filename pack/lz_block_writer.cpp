// LZ block output (see lz_block_writer.h). Symbols come from CodeMatch/CodeLiteral and
// are trusted to be well formed; table lengths come from LengthsFor (at most 15 bits).
#include "pack/lz_block_writer.h"

#include <limits>
#include <stdexcept>

#include "pack/lz_huffman.h"
#include "pack/lz_table_writer.h"

namespace lz {
namespace {

constexpr int kDistanceOffset = kMainSymbols;
constexpr int kLowOffsetOffset = kDistanceOffset + kDistanceSymbols;
constexpr int kRepeatLengthOffset = kLowOffsetOffset + kLowOffsetSymbols;

SymbolStats WithBlockEnd(SymbolStats stats) {
  ++stats.main[kEndOfBlock];
  return stats;
}

// Canonical codes of the four alphabets, each coded on its own, laid out like the lengths.
std::vector<uint16_t> CodesOf(const TableLengths& lengths) {
  std::vector<uint16_t> codes;
  auto append = [&](int offset, int count) {
    const std::vector<uint16_t> part =
        CanonicalCodes(std::vector<uint8_t>(lengths.begin() + offset, lengths.begin() + offset + count));
    codes.insert(codes.end(), part.begin(), part.end());
  };
  append(0, kMainSymbols);
  append(kDistanceOffset, kDistanceSymbols);
  append(kLowOffsetOffset, kLowOffsetSymbols);
  append(kRepeatLengthOffset, kRepeatLengthSymbols);
  return codes;
}

}  // namespace

void BlockWriter::Reset() {
  stored_.fill(0);
  codes_.clear();
  tables_live_ = false;
  prev_low_offset_ = 0;
}

size_t BlockWriter::FreshCost(const SymbolStats& stats) const {
  const SymbolStats counted = WithBlockEnd(stats);
  const TableLengths lengths = LengthsFor(counted);
  return SymbolBits(counted, lengths) + PlanTableHeader(lengths, stored_).bits;
}

size_t BlockWriter::LiveCost(const SymbolStats& stats) const {
  if (!tables_live_) return std::numeric_limits<size_t>::max();
  return SymbolBits(WithBlockEnd(stats), stored_);
}

void BlockWriter::UseTables(const TableLengths& lengths) {
  stored_ = lengths;
  codes_ = CodesOf(lengths);
  tables_live_ = true;
}

std::vector<int8_t> BlockWriter::PlanLowOffsets(const std::vector<Symbol>& symbols,
                                                bool allow_repeat) {
  std::vector<uint8_t> lows;
  for (const Symbol& symbol : symbols) {
    if (UsesLowOffset(symbol)) lows.push_back(static_cast<uint8_t>(symbol.distance_extra & 15));
  }
  // same_run[j]: how many low offsets from j on equal lows[j].
  std::vector<uint32_t> same_run(lows.size());
  for (size_t j = lows.size(); j-- > 0;) {
    same_run[j] = (j + 1 < lows.size() && lows[j + 1] == lows[j]) ? same_run[j + 1] + 1 : 1;
  }
  std::vector<int8_t> plan(lows.size());
  uint32_t repeats = 0;
  for (size_t j = 0; j < lows.size(); ++j) {
    if (repeats > 0) {
      --repeats;
      plan[j] = -1;
    } else if (allow_repeat && lows[j] == prev_low_offset_ && same_run[j] >= kLowOffsetRepeatRun) {
      plan[j] = kLowOffsetRepeat;
      repeats = kLowOffsetRepeatRun - 1;
    } else {
      plan[j] = static_cast<int8_t>(lows[j]);
      prev_low_offset_ = lows[j];
    }
  }
  return plan;
}

void BlockWriter::WriteBlock(BitWriter& out, const std::vector<Symbol>& symbols, bool fresh_tables) {
  if (fresh_tables) prev_low_offset_ = 0;  // the decoder resets it at every table read
  const bool allow_repeat = fresh_tables || stored_[kLowOffsetOffset + kLowOffsetRepeat] != 0;
  const std::vector<int8_t> low_plan = PlanLowOffsets(symbols, allow_repeat);

  if (fresh_tables) {
    SymbolStats stats;
    for (const Symbol& symbol : symbols) stats.Add(symbol);
    // Low offsets as planned: repeat symbols counted, offsets covered by a repeat not.
    stats.low_offset.fill(0);
    for (int8_t code : low_plan) {
      if (code >= 0) ++stats.low_offset[code];
    }
    const SymbolStats counted = WithBlockEnd(stats);
    const TableLengths lengths = LengthsFor(counted);
    WriteTableHeader(out, PlanTableHeader(lengths, stored_));
    UseTables(lengths);
  } else if (!tables_live_) {
    throw std::logic_error("LZ block without tables");
  }

  size_t next_low = 0;
  for (const Symbol& symbol : symbols) {
    const int low_code = UsesLowOffset(symbol) ? low_plan[next_low++] : -1;
    WriteSymbol(out, symbol, low_code);
  }
}

void BlockWriter::WriteCode(BitWriter& out, int index) {
  if (stored_[index] == 0) throw std::logic_error("LZ symbol without a code");
  out.Write(codes_[index], stored_[index]);
}

void BlockWriter::WriteSymbol(BitWriter& out, const Symbol& symbol, int low_offset_code) {
  WriteCode(out, symbol.main);
  if (symbol.main == kFilterDefinition) {
    if (filter_definitions_ == nullptr) throw std::logic_error("filter symbol without definitions");
    for (uint8_t byte : filter_definitions_->at(symbol.distance_extra).bytes) out.Write(byte, 8);
  } else if (symbol.main >= kFirstLong) {
    out.Write(symbol.length_extra, symbol.length_bits);
    WriteCode(out, kDistanceOffset + symbol.slot);
    if (symbol.slot > kLastDirectDistanceSlot) {
      out.Write(symbol.distance_extra >> 4, symbol.distance_bits - 4);
      if (low_offset_code >= 0) WriteCode(out, kLowOffsetOffset + low_offset_code);
    } else {
      out.Write(symbol.distance_extra, symbol.distance_bits);
    }
  } else if (symbol.main >= kFirstShort) {
    out.Write(symbol.distance_extra, symbol.distance_bits);
  } else if (symbol.main >= kFirstRepeat) {
    WriteCode(out, kRepeatLengthOffset + symbol.slot);
    out.Write(symbol.length_extra, symbol.length_bits);
  }
}

void BlockWriter::WriteBlockEnd(BitWriter& out) {
  WriteCode(out, kEndOfBlock);
  out.Write(1, 1);
}

void BlockWriter::WriteEntryEnd(BitWriter& out) {
  WriteCode(out, kEndOfBlock);
  out.Write(0, 2);
}

}  // namespace lz
