// Block splitting by estimated cost (see lz_block_splitter.h).
#include "pack/lz_block_splitter.h"

namespace lz {

void BlockSplitter::AddSegment(const std::vector<Symbol>& symbols) {
  SymbolStats segment_stats;
  for (const Symbol& symbol : symbols) segment_stats.Add(symbol);
  const size_t segment_cost = writer_.FreshCost(segment_stats);
  if (open_.empty()) {
    open_ = symbols;
    open_stats_ = segment_stats;
    open_cost_ = segment_cost;
    return;
  }
  SymbolStats merged = open_stats_;
  merged.Add(segment_stats);
  const size_t merged_cost = writer_.FreshCost(merged);
  if (open_cost_ + segment_cost < merged_cost || open_.size() + symbols.size() > kMaxBlockSymbols) {
    SendOpenBlock();
    open_ = symbols;
    open_stats_ = segment_stats;
    open_cost_ = segment_cost;
  } else {
    open_.insert(open_.end(), symbols.begin(), symbols.end());
    open_stats_ = merged;
    open_cost_ = merged_cost;
  }
}

void BlockSplitter::SendOpenBlock() {
  // A solid entry's first block may go on with the decoder's tables when they serve as well.
  const bool keep_tables = !sent_any_ && writer_.tables_live() &&
                           writer_.LiveCost(open_stats_) <= writer_.FreshCost(open_stats_);
  if (keep_tables) {
    writer_.WriteBlock(out_, open_, false);
  } else {
    if (writer_.tables_live()) writer_.WriteBlockEnd(out_);
    writer_.WriteBlock(out_, open_, true);
  }
  sent_any_ = true;
  open_.clear();
}

void BlockSplitter::HandOver() {
  if (!open_.empty()) SendOpenBlock();
  if (writer_.tables_live()) writer_.WriteBlockEnd(out_);
  writer_.DropTables();
}

void BlockSplitter::FinishEntry() {
  SendOpenBlock();
  writer_.WriteEntryEnd(out_);
}

}  // namespace lz
