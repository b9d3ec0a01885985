// Cuts an entry's symbols into blocks: each new segment joins the open block, and the
// block is cut before its last one, two, four ... segments (up to a lookback) when sending
// those under tables of their own costs less, headers included. A change of content that
// one small segment cannot pay new tables for is found once a few segments show it. Also
// decides whether a solid entry's first block can go on with the tables the decoder
// already holds.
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
  // lookback: the most trailing segments a cut may leave in the new block (1: a cut only
  // before the segment just added).
  BlockSplitter(BlockWriter& writer, BitWriter& out, size_t lookback)
      : writer_(writer), out_(out), lookback_(lookback) {}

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

  // Sends the open block's first `count` symbols, whose counts are stats, as a block.
  void SendOpenBlock(size_t count, const SymbolStats& stats);

  BlockWriter& writer_;
  BitWriter& out_;
  size_t lookback_;
  std::vector<Symbol> open_;
  SymbolStats open_stats_;  // counts of the open block
  // The open block's last segments (at most lookback_): where each starts in open_, and
  // its counts.
  struct Segment {
    size_t start;
    SymbolStats stats;
  };
  std::vector<Segment> recent_;
  bool sent_any_ = false;
};

}  // namespace lz
