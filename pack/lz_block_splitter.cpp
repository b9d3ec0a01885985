// Block splitting by estimated cost (see lz_block_splitter.h).
#include "pack/lz_block_splitter.h"

namespace lz {

void BlockSplitter::AddSegment(size_t segment_start, const SymbolStats& segment_stats) {
  if (segment_start == 0) {
    open_stats_ = segment_stats;
    recent_.assign(1, {0, segment_stats});
    return;
  }
  open_stats_.Add(segment_stats);
  if (recent_.size() == lookback_) recent_.erase(recent_.begin());
  recent_.push_back({segment_start, segment_stats});

  // The cut that saves most among those before the last 1, 2, 4 ... segments; the part
  // before a cut holds at least one segment.
  const size_t longest_tail = recent_.front().start > 0 ? recent_.size() : recent_.size() - 1;
  size_t best_cost = writer_.FreshCost(open_stats_);
  size_t best_tail = 0;
  SymbolStats kept;  // counts of the best tail
  SymbolStats tail;
  size_t counted = 0;
  for (size_t tail_segments = 1; tail_segments <= longest_tail; tail_segments *= 2) {
    for (; counted < tail_segments; ++counted) tail.Add(recent_[recent_.size() - 1 - counted].stats);
    SymbolStats head = open_stats_;
    head.Subtract(tail);
    const size_t cost = writer_.FreshCost(head) + writer_.FreshCost(tail);
    if (cost < best_cost) {
      best_cost = cost;
      best_tail = tail_segments;
      kept = tail;
    }
  }
  if (best_tail == 0 && open_.size() > kMaxBlockSymbols) {
    best_tail = 1;
    kept = recent_.back().stats;
  }
  if (best_tail == 0) return;

  SymbolStats sent = open_stats_;
  sent.Subtract(kept);
  const size_t cut = recent_[recent_.size() - best_tail].start;
  SendOpenBlock(cut, sent);
  open_.erase(open_.begin(), open_.begin() + static_cast<std::ptrdiff_t>(cut));
  recent_.erase(recent_.begin(), recent_.end() - static_cast<std::ptrdiff_t>(best_tail));
  for (Segment& segment : recent_) segment.start -= cut;
  open_stats_ = kept;
}

void BlockSplitter::SendOpenBlock(size_t count, const SymbolStats& stats) {
  // A solid entry's first block may go on with the decoder's tables when they serve as well.
  const bool keep_tables =
      !sent_any_ && writer_.tables_live() && writer_.LiveCost(stats) <= writer_.FreshCost(stats);
  if (keep_tables) {
    writer_.WriteBlock(out_, open_.data(), count, stats, false);
  } else {
    if (writer_.tables_live()) writer_.WriteBlockEnd(out_);
    writer_.WriteBlock(out_, open_.data(), count, stats, true);
  }
  sent_any_ = true;
}

void BlockSplitter::HandOver() {
  if (!open_.empty()) SendOpenBlock(open_.size(), open_stats_);
  open_.clear();
  if (writer_.tables_live()) writer_.WriteBlockEnd(out_);
  writer_.DropTables();
}

void BlockSplitter::FinishEntry() {
  SendOpenBlock(open_.size(), open_stats_);
  open_.clear();
  writer_.WriteEntryEnd(out_);
}

}  // namespace lz
