// Block splitting by estimated cost (see lz_block_splitter.h).
#include "pack/lz_block_splitter.h"

namespace lz {

void BlockSplitter::AddSegment(size_t segment_start, const SymbolStats& segment_stats) {
  const size_t segment_cost = writer_.FreshCost(segment_stats);
  if (segment_start == 0) {
    open_stats_ = segment_stats;
    open_cost_ = segment_cost;
    return;
  }
  SymbolStats merged = open_stats_;
  merged.Add(segment_stats);
  const size_t merged_cost = writer_.FreshCost(merged);
  if (open_cost_ + segment_cost < merged_cost || open_.size() > kMaxBlockSymbols) {
    SendOpenBlock(segment_start);
    open_.erase(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(segment_start));
    open_stats_ = segment_stats;
    open_cost_ = segment_cost;
  } else {
    open_stats_ = merged;
    open_cost_ = merged_cost;
  }
}

void BlockSplitter::SendOpenBlock(size_t count) {
  // A solid entry's first block may go on with the decoder's tables when they serve as well.
  const bool keep_tables = !sent_any_ && writer_.tables_live() &&
                           writer_.LiveCost(open_stats_) <= writer_.FreshCost(open_stats_);
  if (keep_tables) {
    writer_.WriteBlock(out_, open_.data(), count, open_stats_, false);
  } else {
    if (writer_.tables_live()) writer_.WriteBlockEnd(out_);
    writer_.WriteBlock(out_, open_.data(), count, open_stats_, true);
  }
  sent_any_ = true;
}

void BlockSplitter::HandOver() {
  if (!open_.empty()) SendOpenBlock(open_.size());
  open_.clear();
  if (writer_.tables_live()) writer_.WriteBlockEnd(out_);
  writer_.DropTables();
}

void BlockSplitter::FinishEntry() {
  SendOpenBlock(open_.size());
  open_.clear();
  writer_.WriteEntryEnd(out_);
}

}  // namespace lz
