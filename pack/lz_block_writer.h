// Sends LZ blocks: a block's table header (when it brings new tables), its symbols under
// those tables, and the end-of-block marks. Keeps the decoder-side table state (stored
// lengths, the low-offset repeat state) in step with what it has sent.
#pragma once
#include <cstddef>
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
  // otherwise under the live tables (which must code every one of them).
  void WriteBlock(BitWriter& out, const std::vector<Symbol>& symbols, bool fresh_tables);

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
  // sends a low offset; moves prev_low_offset_ on.
  std::vector<int8_t> PlanLowOffsets(const std::vector<Symbol>& symbols, bool allow_repeat);
  void WriteSymbol(BitWriter& out, const Symbol& symbol, int low_offset_code);
  void WriteCode(BitWriter& out, int index);

  TableLengths stored_{};          // the lengths the decoder holds
  std::vector<uint16_t> codes_;    // canonical codes of stored_, per alphabet position
  bool tables_live_ = false;
  // The decoder's previous low offset. Its repeat count is always 0 between blocks: the
  // writer only sends the repeat symbol when the whole run lies in the same block.
  uint32_t prev_low_offset_ = 0;
  const std::vector<LzFilterDefinition>* filter_definitions_ = nullptr;
};

}  // namespace lz
