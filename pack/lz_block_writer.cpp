// LZ block output (see lz_block_writer.h). Symbols come from CodeMatch/CodeLiteral and
// are trusted to be well formed; table lengths come from LengthsFor (at most 15 bits).
#include "pack/lz_block_writer.h"

#include <limits>
#include <stdexcept>

#include "pack/lz_huffman.h"
#include "pack/lz_table_writer.h"

namespace lz {
namespace {

// The four alphabets lie end to end in TableLengths and code_words_ (main, distance, low offset,
// repeat length); these offsets index that shared layout.
constexpr int kDistanceOffset = kMainAlphabetSize;
constexpr int kLowOffsetOffset = kDistanceOffset + kDistanceAlphabetSize;
constexpr int kRepeatLengthOffset = kLowOffsetOffset + kLowOffsetAlphabetSize;

// Takes the counts by value, so the caller's stats stay untouched, and adds the one end-of-block
// symbol each block sends so that it always gets a code.
SymbolStats WithBlockEnd(SymbolStats stats) {
  ++stats.main[kEndOfBlockSymbol];
  return stats;
}

// Canonical codes of the four alphabets, each coded on its own, laid out like the lengths.
std::vector<uint16_t> CodesOf(const TableLengths& lengths) {
  std::vector<uint16_t> codes;
  // Each alphabet gets canonical codes from its own slice of lengths, appended in order so that
  // codes[i] lines up with lengths[i].
  auto append = [&](int offset, int count) {
    const std::vector<uint16_t> part =
        CanonicalCodes(std::vector<uint8_t>(lengths.begin() + offset, lengths.begin() + offset + count));
    codes.insert(codes.end(), part.begin(), part.end());
  };
  append(0, kMainAlphabetSize);
  append(kDistanceOffset, kDistanceAlphabetSize);
  append(kLowOffsetOffset, kLowOffsetAlphabetSize);
  append(kRepeatLengthOffset, kRepeatLengthAlphabetSize);
  return codes;
}

}  // namespace

// With every code word zeroed, WriteCode throws on any symbol until a table header brings new
// lengths.
void BlockWriter::Reset() {
  stored_.fill(0);
  code_words_.fill(0);
  tables_live_ = false;
  prev_low_offset_ = 0;
}

size_t BlockWriter::FreshCost(const SymbolStats& stats) const {
  const SymbolStats counted = WithBlockEnd(stats);
  const TableLengths lengths = LengthsFor(counted);
  // The header is planned against stored_, the lengths the decoder already holds, so its cost
  // depends on what was sent before.
  return SymbolBits(counted, lengths) + PlanTableHeader(lengths, stored_).bits;
}

size_t BlockWriter::LiveCost(const SymbolStats& stats) const {
  // SIZE_MAX keeps a LiveCost <= FreshCost test from ever choosing tables the decoder does not
  // hold.
  if (!tables_live_) return std::numeric_limits<size_t>::max();
  return SymbolBits(WithBlockEnd(stats), stored_);
}

void BlockWriter::UseTables(const TableLengths& lengths) {
  stored_ = lengths;
  const std::vector<uint16_t> codes = CodesOf(lengths);
  // Lengths stay at most 15 bits, so they fit in the low 4 bits; a zero length marks a position
  // with no code.
  for (uint32_t i = 0; i < kCodeLengthCount; ++i) code_words_[i] = (uint32_t{codes[i]} << 4) | lengths[i];
  tables_live_ = true;
}

void BlockWriter::PlanLowOffsets(const Symbol* symbols, size_t symbol_count, bool allow_repeat) {
  // Every symbol's low four bits are stored, and kept only for those that send them
  // (no branch on the symbol kind, which follows the data).
  lows_.resize(symbol_count + 1);
  size_t count = 0;
  for (const Symbol* symbol = symbols; symbol != symbols + symbol_count; ++symbol) {
    lows_[count] = static_cast<uint8_t>(symbol->distance_extra & 15);
    count += UsesLowOffset(*symbol) ? 1 : 0;
  }
  low_plan_.resize(count);
  uint32_t repeats = 0;
  // run_end: one past the last low offset equal to lows_[j] in the run that holds j.
  size_t run_end = 0;
  for (size_t j = 0; j < count; ++j) {
    // A run's end is found once, at its first position, and reused for the rest of the run.
    if (run_end <= j) {
      run_end = j + 1;
      while (run_end < count && lows_[run_end] == lows_[j]) ++run_end;
    }
    // A position covered by a pending repeat gets -1, so WriteSymbol sends no low-offset code for
    // it.
    if (repeats > 0) {
      --repeats;
      low_plan_[j] = -1;
    } else if (allow_repeat && lows_[j] == prev_low_offset_ && run_end - j > kLowOffsetRepeatCount) {
      low_plan_[j] = kLowOffsetRepeatSymbol;
      repeats = kLowOffsetRepeatCount;
    } else {
      low_plan_[j] = static_cast<int8_t>(lows_[j]);
      prev_low_offset_ = lows_[j];
    }
  }
}

void BlockWriter::WriteBlock(BitWriter& out, const Symbol* symbols, size_t count,
                             const SymbolStats& symbol_stats, bool fresh_tables) {
  if (fresh_tables) prev_low_offset_ = 0;  // the decoder resets it at every table read
  // Under live tables the repeat symbol is used only if it has a code in the stored lengths.
  const bool allow_repeat = fresh_tables || stored_[kLowOffsetOffset + kLowOffsetRepeatSymbol] != 0;
  PlanLowOffsets(symbols, count, allow_repeat);

  if (fresh_tables) {
    SymbolStats stats = symbol_stats;
    // Low offsets as planned: repeat symbols counted, offsets covered by a repeat not.
    stats.low_offset.fill(0);
    // Counting from the plan makes the new tables code exactly the low-offset symbols that will be
    // sent.
    for (int8_t code : low_plan_) {
      if (code >= 0) ++stats.low_offset[code];
    }
    const SymbolStats counted = WithBlockEnd(stats);
    const TableLengths lengths = LengthsFor(counted);
    // The header is written before UseTables replaces stored_, since it was planned against the
    // old lengths.
    WriteTableHeader(out, PlanTableHeader(lengths, stored_));
    UseTables(lengths);
  } else if (!tables_live_) {
    throw std::logic_error("LZ block without tables");
  }

  size_t next_low = 0;
  for (const Symbol* symbol = symbols; symbol != symbols + count; ++symbol) {
    // next_low advances with the same UsesLowOffset test as PlanLowOffsets, so plan entries and
    // symbols stay in step.
    const int low_code = UsesLowOffset(*symbol) ? low_plan_[next_low++] : -1;
    WriteSymbol(out, *symbol, low_code);
  }
}

void BlockWriter::ThrowNoCode() { throw std::logic_error("LZ symbol without a code"); }

void BlockWriter::WriteSymbol(BitWriter& out, const Symbol& symbol, int low_offset_code) {
  WriteCode(out, symbol.main);
  // Main symbols below the end-of-block symbol are literals and carry nothing more.
  if (symbol.main < kEndOfBlockSymbol) return;
  if (symbol.main == kFilterSymbol) {
    if (filter_definitions_ == nullptr) throw std::logic_error("filter symbol without definitions");
    for (uint8_t byte : filter_definitions_->at(symbol.distance_extra).bytes) out.Write(byte, 8);
  } else if (symbol.main >= kFirstLongSymbol) {
    out.Write(symbol.length_extra, kLengthSlots.bits[symbol.main - kFirstLongSymbol]);
    WriteCode(out, kDistanceOffset + symbol.slot);
    const int distance_bits = kDistanceSlots.bits[symbol.slot];
    // For these slots, the distance's low four bits go through the low-offset alphabet, or are not
    // sent at all when a repeat covers them; the rest are written raw.
    if (symbol.slot > kLastPlainDistanceSlot) {
      out.Write(symbol.distance_extra >> 4, distance_bits - 4);
      if (low_offset_code >= 0) WriteCode(out, kLowOffsetOffset + low_offset_code);
    } else {
      out.Write(symbol.distance_extra, distance_bits);
    }
  } else if (symbol.main >= kFirstShortSymbol) {
    out.Write(symbol.distance_extra, kShortDistanceSlots.bits[symbol.main - kFirstShortSymbol]);
  } else if (symbol.main >= kFirstRepeatSymbol) {
    WriteCode(out, kRepeatLengthOffset + symbol.slot);
    out.Write(symbol.length_extra, kLengthSlots.bits[symbol.slot]);
  }
}

void BlockWriter::WriteBlockEnd(BitWriter& out) {
  WriteCode(out, kEndOfBlockSymbol);
  out.Write(1, 1);
}

void BlockWriter::WriteEntryEnd(BitWriter& out) {
  WriteCode(out, kEndOfBlockSymbol);
  out.Write(0, 2);
}

}  // namespace lz
