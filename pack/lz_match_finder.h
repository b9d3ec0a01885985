// Match finder of the LZ encoder: the encoder's copy of the window (all bytes a match may
// reach, across solid entries) and an index of earlier positions by their 4-byte prefix,
// plus the latest position of each 3-byte prefix and of each 2-byte pair for the shortest
// matches. Callers visit positions in order.
//
// Two indexes: hash chains (every position links to the previous one with the same hash;
// deep searches, used by the optimal levels), or buckets that hold the few latest
// positions of each hash side by side (one cache line per search, no chain to follow
// through the 4 MB window; used by the fast levels).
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
  enum class Index { kChains, kBuckets };
  struct Settings {
    int hash_bits;          // number of chain heads or buckets: small tables stay in the cache
    int chain_depth;        // candidates tried per position (for buckets: the bucket size)
    uint32_t nice_length;   // a match this long ends the search
    bool short_matches;     // also 2- and 3-byte matches (two more lookups per position)
    Index index = Index::kChains;
  };
  // Largest head table: 4 MB of heads.
  static constexpr int kMaxHashBits = 20;
  // Largest bucket (positions per hash).
  static constexpr int kMaxBucketSize = 16;

  explicit MatchFinder(const Settings& settings);
  ~MatchFinder();
  MatchFinder(const MatchFinder&) = delete;
  MatchFinder& operator=(const MatchFinder&) = delete;

  // Forgets every byte seen: the next entry starts without history.
  void Reset();

  // The largest piece Append takes at once.
  static constexpr size_t kMaxAppend = size_t{1} << 20;

  // Adds up to kMaxAppend bytes after the current end and returns the buffer position of
  // the first. Older bytes may move to make room (positions before the call are then
  // stale), but the last kWindowSize bytes always stay reachable.
  uint32_t Append(const uint8_t* bytes, size_t size);

  const uint8_t* data() const { return buffer_; }
  uint32_t end() const { return end_; }

  // Matches at pos of at most max_length bytes, each longer than the one before, from the
  // 2- and 3-byte tables and the index; then pos is entered into all three. Replaces out's
  // contents.
  void FindMatches(uint32_t pos, uint32_t max_length, std::vector<Match>& out);
  // Enters pos without searching (positions covered by a chosen match).
  void Insert(uint32_t pos);
  // Enters [begin, end) without searching.
  void InsertRange(uint32_t begin, uint32_t end);

  // Length of the common run of pos and pos - distance, at most max_length bytes.
  uint32_t MatchLength(uint32_t pos, uint32_t distance, uint32_t max_length) const;

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  // Bucket entries hold a position in their low 24 bits (every position is below
  // kBufferSize) and the tag of its prefix in the high 8; kNone marks an empty one.
  static constexpr uint32_t kPositionMask = 0xFFFFFF;
  static constexpr int kTripleHashBits = 16;
  // Room for the window plus fresh data: sliding moves whole windows so that the chain
  // slots (position modulo the window) keep their meaning.
  static constexpr size_t kBufferSize = 4 * size_t{kWindowSize};
  // Entered positions are at most kBufferSize - 4, so never the all-ones pattern of kNone.
  static_assert(kBufferSize <= size_t{kPositionMask} + 1, "bucket entries hold 24-bit positions");

  // Memory for the buffer and the chains: on Linux aligned and marked for huge pages, since
  // matches reach anywhere in 4 MB and every page walk there is a cache miss of its own.
  struct BigFree {
    void operator()(void* memory) const;
  };
  static void* AllocateBig(size_t bytes);

  uint32_t Hash4(uint32_t pos) const;
  // Bucket number (high bits) and an 8-bit tag of the 4-byte prefix at pos.
  uint32_t BucketKey(uint32_t pos) const;
  uint32_t Hash3(uint32_t pos) const;
  uint32_t Pair(uint32_t pos) const;
  void FindInChains(uint32_t pos, uint32_t max_length, uint32_t best, std::vector<Match>& out);
  void FindInBucket(uint32_t pos, uint32_t max_length, uint32_t best, std::vector<Match>& out);
  void Slide();

  Settings settings_;
  std::unique_ptr<uint8_t, BigFree> buffer_owner_;
  uint8_t* buffer_;                    // only bytes below end_ are read
  std::unique_ptr<uint32_t, BigFree> chain_;  // previous position with the same 4-byte hash, by pos % window
  uint32_t end_ = 0;
  uint32_t chain_cleared_ = 0;         // chain slots below this hold positions or kNone
  std::vector<uint32_t> head_;         // latest position of each 4-byte hash
  std::vector<uint32_t> bucket_memory_;
  uint32_t* buckets_ = nullptr;        // bucket b: buckets_[b * size .. + size), newest first
  std::vector<uint32_t> triple_head_;  // latest position of each 3-byte hash
  std::vector<uint32_t> pair_head_;    // latest position of each 2-byte value
};

}  // namespace lz
