// Match finder with hash chains or hash buckets (see lz_match_finder.h). Positions are
// buffer indexes; every stored position is below end_, and searches stop at the window's
// reach.
#include "pack/lz_match_finder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lz {

namespace {

#if defined(__linux__)
constexpr size_t kHugePage = size_t{2} << 20;
#endif

// Enters pos as the newest of a bucket, dropping the oldest. A few words move: copies of
// a fixed size compile to a register or two, where a loop would become a memmove call.
template <int kSize>
inline void PushFrontOf(uint32_t* bucket, uint32_t pos) {
  uint32_t kept[kSize - 1];
  std::memcpy(kept, bucket, sizeof kept);
  std::memcpy(bucket + 1, kept, sizeof kept);
  bucket[0] = pos;
}

inline void PushFront(uint32_t* bucket, int size, uint32_t pos) {
  switch (size) {
    case 1: bucket[0] = pos; return;
    case 2: PushFrontOf<2>(bucket, pos); return;
    case 3: PushFrontOf<3>(bucket, pos); return;
    case 4: PushFrontOf<4>(bucket, pos); return;
    case 8: PushFrontOf<8>(bucket, pos); return;
    default:
      std::memmove(bucket + 1, bucket, static_cast<size_t>(size - 1) * sizeof(uint32_t));
      bucket[0] = pos;
      return;
  }
}

}  // namespace

void* MatchFinder::AllocateBig(size_t bytes) {
#if defined(__linux__)
  void* memory = nullptr;
  if (posix_memalign(&memory, kHugePage, bytes) != 0) throw std::bad_alloc();
  // Only a hint: without transparent huge pages this changes nothing.
  madvise(memory, bytes, MADV_HUGEPAGE);
  return memory;
#else
  void* memory = std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
#endif
}

void MatchFinder::BigFree::operator()(void* memory) const { std::free(memory); }

MatchFinder::MatchFinder(const Settings& settings)
    : settings_(settings),
      buffer_owner_(static_cast<uint8_t*>(AllocateBig(kBufferSize))),
      buffer_(buffer_owner_.get()) {
  if (settings_.hash_bits < 8 || settings_.hash_bits > kMaxHashBits) {
    throw std::invalid_argument("LZ match finder: hash size out of range");
  }
  if (settings_.short_matches) {
    triple_head_.resize(size_t{1} << kTripleHashBits);
    pair_head_.resize(size_t{1} << 16);
  }
  if (settings_.index == Index::kBuckets) {
    if (settings_.chain_depth < 1 || settings_.chain_depth > kMaxBucketSize) {
      throw std::invalid_argument("LZ match finder: bucket size out of range");
    }
    // Buckets start on a cache line: one line holds one or more whole buckets.
    const size_t entries = (size_t{1} << settings_.hash_bits) * static_cast<size_t>(settings_.chain_depth);
    bucket_memory_.resize(entries + 16);
    const uintptr_t address = reinterpret_cast<uintptr_t>(bucket_memory_.data());
    buckets_ = bucket_memory_.data() + ((64 - address % 64) % 64) / sizeof(uint32_t);
  } else {
    chain_.reset(static_cast<uint32_t*>(AllocateBig(size_t{kWindowSize} * sizeof(uint32_t))));
    head_.resize(size_t{1} << settings_.hash_bits);
  }
  Reset();
}

MatchFinder::~MatchFinder() = default;

void MatchFinder::Reset() {
  end_ = 0;
  std::fill(head_.begin(), head_.end(), kNone);
  std::fill(bucket_memory_.begin(), bucket_memory_.end(), kNone);
  std::fill(triple_head_.begin(), triple_head_.end(), kNone);
  std::fill(pair_head_.begin(), pair_head_.end(), kNone);
}

uint32_t MatchFinder::Append(const uint8_t* bytes, size_t size) {
  if (size > kMaxAppend) throw std::length_error("LZ match finder: piece too large");
  if (end_ + size > kBufferSize) Slide();
  const uint32_t first = end_;
  if (size != 0) std::memcpy(buffer_ + end_, bytes, size);
  end_ += static_cast<uint32_t>(size);
  // Chain slots are cleared as positions first reach them, so small inputs touch little
  // memory, and sliding never reads a slot that was never set.
  const uint32_t reached = std::min(end_, kWindowSize);
  if (chain_ && chain_cleared_ < reached) {
    std::fill(chain_.get() + chain_cleared_, chain_.get() + reached, kNone);
    chain_cleared_ = reached;
  }
  return first;
}

void MatchFinder::Slide() {
  // Keep at least one window; move by whole windows.
  const uint32_t delta = (end_ - kWindowSize) / kWindowSize * kWindowSize;
  std::memmove(buffer_, buffer_ + delta, end_ - delta);
  end_ -= delta;
  auto rebase = [delta](uint32_t& pos) { pos = (pos == kNone || pos < delta) ? kNone : pos - delta; };
  for (uint32_t& pos : head_) rebase(pos);
  for (uint32_t& entry : bucket_memory_) {
    entry = (entry == kNone || (entry & kPositionMask) < delta) ? kNone : entry - delta;
  }
  for (uint32_t& pos : triple_head_) rebase(pos);
  for (uint32_t& pos : pair_head_) rebase(pos);
  if (chain_) {
    for (uint32_t i = 0; i < kWindowSize; ++i) rebase(chain_.get()[i]);
  }
}

uint32_t MatchFinder::Hash4(uint32_t pos) const {
  uint32_t value;
  std::memcpy(&value, buffer_ + pos, 4);
  return (value * 2654435761u) >> (32 - settings_.hash_bits);
}

uint32_t MatchFinder::BucketKey(uint32_t pos) const {
  uint32_t value;
  std::memcpy(&value, buffer_ + pos, 4);
  return (value * 2654435761u) >> (24 - settings_.hash_bits);
}

uint32_t MatchFinder::Hash3(uint32_t pos) const {
  const uint8_t* p = buffer_ + pos;
  const uint32_t value = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  return (value * 2654435761u) >> (32 - kTripleHashBits);
}

uint32_t MatchFinder::Pair(uint32_t pos) const {
  return (uint32_t{buffer_[pos]} << 8) | buffer_[pos + 1];
}

uint32_t MatchFinder::MatchLength(uint32_t pos, uint32_t distance, uint32_t max_length) const {
  const uint8_t* a = buffer_ + pos;
  const uint8_t* b = a - distance;
  uint32_t length = 0;
  while (length + 8 <= max_length) {
    uint64_t x, y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (x != y) return length + static_cast<uint32_t>(__builtin_ctzll(x ^ y) / 8);
    length += 8;
  }
  while (length < max_length && a[length] == b[length]) ++length;
  return length;
}

void MatchFinder::FindMatches(uint32_t pos, uint32_t max_length, std::vector<Match>& out) {
  out.clear();
  max_length = std::min({max_length, end_ - pos, kMaxMatch});
  uint32_t best = 1;
  auto offer = [&](uint32_t candidate) {
    if (candidate == kNone || pos - candidate > kMaxDistance) return;
    const uint32_t length = MatchLength(pos, pos - candidate, max_length);
    if (length > best) {
      best = length;
      out.push_back({length, pos - candidate});
    }
  };
  if (settings_.short_matches && pos + 2 <= end_) {
    uint32_t& pair_head = pair_head_[Pair(pos)];
    if (pair_head != kNone && pos - pair_head <= kMaxShortDistance) offer(pair_head);
    pair_head = pos;
  }
  if (settings_.short_matches && pos + 3 <= end_) {
    // Only near 3-byte matches are worth a look: far ones cannot be sent with length 3,
    // and longer ones are the index's business.
    uint32_t& triple_head = triple_head_[Hash3(pos)];
    if (best < max_length && triple_head != kNone && pos - triple_head < kLongerMatchDistance1) {
      offer(triple_head);
    }
    triple_head = pos;
  }
  if (pos + 4 > end_) return;
  if (buckets_ != nullptr) {
    FindInBucket(pos, max_length, best, out);
  } else {
    FindInChains(pos, max_length, best, out);
  }
}

void MatchFinder::FindInChains(uint32_t pos, uint32_t max_length, uint32_t best, std::vector<Match>& out) {
  uint32_t& head = head_[Hash4(pos)];
  uint32_t candidate = head;
  chain_.get()[pos % kWindowSize] = candidate;
  head = pos;

  const uint8_t* here = buffer_ + pos;
  for (int depth = settings_.chain_depth;
       depth > 0 && candidate != kNone && best < max_length && best < settings_.nice_length;
       --depth) {
    const uint32_t distance = pos - candidate;
    if (distance > kMaxDistance) break;
    // A longer match must also agree at the byte just past the best so far.
    if (here[best] == buffer_[candidate + best]) {
      const uint32_t length = MatchLength(pos, distance, max_length);
      if (length > best) {
        best = length;
        out.push_back({length, distance});
      }
    }
    candidate = chain_.get()[candidate % kWindowSize];
  }
}

void MatchFinder::FindInBucket(uint32_t pos, uint32_t max_length, uint32_t best, std::vector<Match>& out) {
  const int size = settings_.chain_depth;
  const uint32_t key = BucketKey(pos);
  uint32_t* bucket = buckets_ + size_t{key >> 8} * static_cast<size_t>(size);
  // The next position is searched or entered next: its bucket loads while this one is used.
  if (pos + 5 <= end_) {
    __builtin_prefetch(buckets_ + size_t{BucketKey(pos + 1) >> 8} * static_cast<size_t>(size), 1);
  }
  const uint32_t entry = (key << 24) | pos;
  // Candidates with this prefix's tag (another tag: another prefix, not worth a look at the
  // data), their data requested from memory all at once.
  uint32_t candidates[kMaxBucketSize];
  int count = 0;
  for (int i = 0; i < size; ++i) {
    const uint32_t candidate_entry = bucket[i];
    if (candidate_entry == kNone || pos - (candidate_entry & kPositionMask) > kMaxDistance) break;
    if ((candidate_entry ^ entry) >> 24 != 0) continue;
    candidates[count++] = candidate_entry & kPositionMask;
    __builtin_prefetch(buffer_ + (candidate_entry & kPositionMask) + best);
  }
  PushFront(bucket, size, entry);
  const uint8_t* here = buffer_ + pos;
  for (int i = 0; i < count && best < max_length && best < settings_.nice_length; ++i) {
    const uint32_t candidate = candidates[i];
    if (here[best] == buffer_[candidate + best]) {
      const uint32_t distance = pos - candidate;
      const uint32_t length = MatchLength(pos, distance, max_length);
      if (length > best) {
        best = length;
        out.push_back({length, distance});
      }
    }
  }
}

void MatchFinder::Insert(uint32_t pos) {
  if (settings_.short_matches && pos + 3 <= end_) {
    pair_head_[Pair(pos)] = pos;
    triple_head_[Hash3(pos)] = pos;
  }
  if (pos + 4 > end_) return;
  if (buckets_ != nullptr) {
    const int size = settings_.chain_depth;
    const uint32_t key = BucketKey(pos);
    PushFront(buckets_ + size_t{key >> 8} * static_cast<size_t>(size), size, (key << 24) | pos);
    return;
  }
  uint32_t& head = head_[Hash4(pos)];
  chain_.get()[pos % kWindowSize] = head;
  head = pos;
}

void MatchFinder::InsertRange(uint32_t begin, uint32_t end) {
  if (buckets_ == nullptr || settings_.short_matches) {
    for (uint32_t pos = begin; pos < end; ++pos) Insert(pos);
    return;
  }
  end = std::min(end, end_ >= 3 ? end_ - 3 : 0);
  const size_t size = static_cast<size_t>(settings_.chain_depth);
  // Keys first and their buckets requested together, then the entries: the cache misses
  // of a long run overlap instead of following one another.
  constexpr uint32_t kBatch = 16;
  uint32_t keys[kBatch];
  for (uint32_t pos = begin; pos < end;) {
    const uint32_t count = std::min(kBatch, end - pos);
    for (uint32_t i = 0; i < count; ++i) {
      keys[i] = BucketKey(pos + i);
      __builtin_prefetch(buckets_ + size_t{keys[i] >> 8} * size, 1);
    }
    for (uint32_t i = 0; i < count; ++i) {
      PushFront(buckets_ + size_t{keys[i] >> 8} * size, settings_.chain_depth, (keys[i] << 24) | (pos + i));
    }
    pos += count;
  }
}

}  // namespace lz
