// Match finder of the LZ encoder: the encoder's copy of the window (all bytes a match may
// reach, across solid entries) with hash chains over 4-byte prefixes, plus the latest
// position of each 3-byte prefix and of each 2-byte pair for the shortest matches.
// Callers visit positions in order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pack/lz_format.h"

namespace lz {

struct Match {
  uint32_t length;
  uint32_t distance;
};

class MatchFinder {
 public:
  struct Settings {
    int hash_bits;          // size of the chain heads: small tables stay in the cache
    int chain_depth;        // candidates tried per position
    uint32_t nice_length;   // a match this long ends the search
    bool short_matches;     // also 2- and 3-byte matches (two more lookups per position)
  };
  // Largest head table: 4 MB of heads.
  static constexpr int kMaxHashBits = 20;

  explicit MatchFinder(const Settings& settings);

  // Forgets every byte seen: the next entry starts without history.
  void Reset();

  // The largest piece Append takes at once.
  static constexpr size_t kMaxAppend = size_t{1} << 20;

  // Adds up to kMaxAppend bytes after the current end and returns the buffer position of
  // the first. Older bytes may move to make room (positions before the call are then
  // stale), but the last kWindowSize bytes always stay reachable.
  uint32_t Append(const uint8_t* bytes, size_t size);

  const uint8_t* data() const { return buffer_.get(); }
  uint32_t end() const { return end_; }

  // Matches at pos of at most max_length bytes, each longer than the one before, from the
  // 2- and 3-byte tables and the hash chain; then pos is entered into all three. Replaces
  // out's contents.
  void FindMatches(uint32_t pos, uint32_t max_length, std::vector<Match>& out);
  // Enters pos without searching (positions covered by a chosen match).
  void Insert(uint32_t pos);

  // Length of the common run of pos and pos - distance, at most max_length bytes.
  uint32_t MatchLength(uint32_t pos, uint32_t distance, uint32_t max_length) const;

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  static constexpr int kTripleHashBits = 16;
  // Room for the window plus fresh data: sliding moves whole windows so that the chain
  // slots (position modulo the window) keep their meaning.
  static constexpr size_t kBufferSize = 4 * size_t{kWindowSize};

  uint32_t Hash4(uint32_t pos) const;
  uint32_t Hash3(uint32_t pos) const;
  uint32_t Pair(uint32_t pos) const;
  void Slide();

  Settings settings_;
  std::unique_ptr<uint8_t[]> buffer_;  // only bytes below end_ are read
  std::unique_ptr<uint32_t[]> chain_;  // previous position with the same 4-byte hash, by pos % window
  uint32_t end_ = 0;
  uint32_t chain_cleared_ = 0;         // chain slots below this hold positions or kNone
  std::vector<uint32_t> head_;         // latest position of each 4-byte hash
  std::vector<uint32_t> triple_head_;  // latest position of each 3-byte hash
  std::vector<uint32_t> pair_head_;    // latest position of each 2-byte value
};

}  // namespace lz
