// Cuts an entry's symbols into blocks: each new segment joins the open block unless
// sending it under tables of its own costs less, header included. Also decides whether a
// solid entry's first block can go on with the tables the decoder already holds.
#pragma once
#include <cstddef>
#include <vector>

#include "pack/lz_bit_writer.h"
#include "pack/lz_block_writer.h"
#include "pack/lz_statistics.h"
#include "pack/lz_symbols.h"

namespace lz {

class BlockSplitter {
 public:
  BlockSplitter(BlockWriter& writer, BitWriter& out) : writer_(writer), out_(out) {}

  // The symbols of the open block. A segment is added by appending its symbols here and
  // then calling AddSegment, so that they are not copied once more.
  std::vector<Symbol>& open_symbols() { return open_; }

  // The symbols from segment_start on (appended to open_symbols()) are a new segment;
  // stats: their counts.
  void AddSegment(size_t segment_start, const SymbolStats& stats);
  // Sends what is open and the end-of-entry mark.
  void FinishEntry();
  // Sends what is open and ends the block for one of another kind (PPM) to follow.
  void HandOver();

 private:
  // A block holds at most this many symbols, which bounds the memory an entry needs.
  static constexpr size_t kMaxBlockSymbols = size_t{1} << 20;

  // Sends the first `count` open symbols, counted in open_stats_, as a block.
  void SendOpenBlock(size_t count);

  BlockWriter& writer_;
  BitWriter& out_;
  std::vector<Symbol> open_;
  SymbolStats open_stats_;  // counts of the open block (before the segment being added)
  size_t open_cost_ = 0;    // FreshCost of open_stats_
  bool sent_any_ = false;
};

}  // namespace lz
