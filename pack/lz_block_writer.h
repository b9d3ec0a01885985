// Sends LZ blocks: a block's table header (when it brings new tables), its symbols under
// those tables, and the end-of-block marks. Keeps the decoder-side table state (stored
// lengths, the low-offset repeat state) in step with what it has sent.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_encoder.h"

#include "pack/lz_bit_writer.h"
#include "pack/lz_statistics.h"
#include "pack/lz_symbols.h"

namespace lz {

class BlockWriter {
 public:
  // The decoder's full reset: no tables, stored lengths zero.
  void Reset();

  // Whether the decoder holds tables from an earlier block (solid continuation).
  bool tables_live() const { return tables_live_; }

  // Estimated bits of a block with these counts (the end-of-block symbol included, extra
  // bits excluded): with new tables, header included; or with the live tables, SIZE_MAX
  // when one of its symbols has no code there.
  size_t FreshCost(const SymbolStats& stats) const;
  size_t LiveCost(const SymbolStats& stats) const;

  // Sends the symbols, after a table header built for them when fresh_tables is set,
  // otherwise under the live tables (which must code every one of them). stats: the
  // counts of these symbols (SymbolStats::Add of each).
  void WriteBlock(BitWriter& out, const Symbol* symbols, size_t count, const SymbolStats& stats,
                  bool fresh_tables);

  // Where symbol 257 finds its definition bytes: its distance_extra indexes this list.
  void UseFilterDefinitions(const std::vector<LzFilterDefinition>* definitions) {
    filter_definitions_ = definitions;
  }

  // End of block, new tables follow (symbol 256, bit 1).
  void WriteBlockEnd(BitWriter& out);
  // End of entry; a following solid entry goes on with the current tables (256, bits 00).
  void WriteEntryEnd(BitWriter& out);
  // The decoder went on with a block of another kind (PPM): it holds no tables now but
  // keeps the stored lengths, against which the next table header may be sent.
  void DropTables() { tables_live_ = false; }

 private:
  void UseTables(const TableLengths& lengths);
  // Low-offset codes (0..16, or -1 when a pending repeat covers it) for each symbol that
  // sends a low offset, into low_plan_; moves prev_low_offset_ on.
  void PlanLowOffsets(const Symbol* symbols, size_t count, bool allow_repeat);
  void WriteSymbol(BitWriter& out, const Symbol& symbol, int low_offset_code);
  void WriteCode(BitWriter& out, int index) {
    const uint32_t word = code_words_[index];
    if ((word & 15) == 0) ThrowNoCode();
    out.Write(word >> 4, static_cast<int>(word & 15));
  }
  [[noreturn]] static void ThrowNoCode();

  TableLengths stored_{};          // the lengths the decoder holds
  // Per alphabet position: its canonical code under stored_ shifted left by 4, and its
  // length (0: no code) in the low 4 bits.
  std::array<uint32_t, kCodeLengthCount> code_words_{};
  bool tables_live_ = false;
  // The decoder's previous low offset. Its repeat count is always 0 between blocks: the
  // writer only sends the repeat symbol when the whole run lies in the same block.
  uint32_t prev_low_offset_ = 0;
  const std::vector<LzFilterDefinition>* filter_definitions_ = nullptr;
  std::vector<uint8_t> lows_;      // PlanLowOffsets' work space, kept to spare allocations
  std::vector<int8_t> low_plan_;
};

}  // namespace lz
