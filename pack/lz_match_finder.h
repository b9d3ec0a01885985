// Match finder of the LZ encoder: the encoder's copy of the window (all bytes a match may
// reach, across solid entries) with hash chains over 3-byte prefixes and a table of the
// latest position of each 2-byte pair for short matches. Callers visit positions in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_format.h"

namespace lz {

struct Match {
  uint32_t length;
  uint32_t distance;
};

class MatchFinder {
 public:
  // chain_depth: candidates tried per position; nice_length: a match this long ends the search.
  MatchFinder(int chain_depth, uint32_t nice_length);

  // Forgets every byte seen: the next entry starts without history.
  void Reset();

  // The largest piece Append takes at once.
  static constexpr size_t kMaxAppend = size_t{1} << 20;

  // Adds up to kMaxAppend bytes after the current end and returns the buffer position of
  // the first. Older bytes may move to make room (positions before the call are then
  // stale), but the last kWindowSize bytes always stay reachable.
  uint32_t Append(const uint8_t* bytes, size_t size);

  const uint8_t* data() const { return buffer_.data(); }
  uint32_t end() const { return end_; }

  // Matches at pos of at most max_length bytes, each longer than the one before, from the
  // 2-byte table and the hash chain; then pos is entered into both. Replaces out's contents.
  void FindMatches(uint32_t pos, uint32_t max_length, std::vector<Match>& out);
  // Enters pos without searching (positions covered by a chosen match).
  void Insert(uint32_t pos);

  // Length of the common run of pos and pos - distance, at most max_length bytes.
  uint32_t MatchLength(uint32_t pos, uint32_t distance, uint32_t max_length) const;

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  static constexpr int kHashBits = 18;
  // Room for the window plus fresh data: sliding moves whole windows so that the chain
  // slots (position modulo the window) keep their meaning.
  static constexpr size_t kBufferSize = 4 * size_t{kWindowSize};

  uint32_t Hash3(uint32_t pos) const;
  uint32_t Pair(uint32_t pos) const;
  void Slide();

  int chain_depth_;
  uint32_t nice_length_;
  std::vector<uint8_t> buffer_;
  uint32_t end_ = 0;
  std::vector<uint32_t> head_;        // latest position of each 3-byte hash
  std::vector<uint32_t> chain_;       // previous position with the same hash, by pos % window
  std::vector<uint32_t> pair_head_;   // latest position of each 2-byte value
};

}  // namespace lz
