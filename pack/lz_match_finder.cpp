// Hash-chain match finder (see lz_match_finder.h). Positions are buffer indexes; every
// stored position is below end_, and chain walks stop at the window's reach.
#include "pack/lz_match_finder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lz {

MatchFinder::MatchFinder(int chain_depth, uint32_t nice_length)
    : chain_depth_(chain_depth), nice_length_(nice_length) {
  buffer_.resize(kBufferSize);
  head_.resize(size_t{1} << kHashBits);
  chain_.resize(kWindowSize);
  pair_head_.resize(size_t{1} << 16);
  Reset();
}

void MatchFinder::Reset() {
  end_ = 0;
  std::fill(head_.begin(), head_.end(), kNone);
  std::fill(pair_head_.begin(), pair_head_.end(), kNone);
  // chain_ needs no clearing: it is only read through positions found in head_.
}

uint32_t MatchFinder::Append(const uint8_t* bytes, size_t size) {
  if (size > kMaxAppend) throw std::length_error("LZ match finder: piece too large");
  if (end_ + size > kBufferSize) Slide();
  const uint32_t first = end_;
  if (size != 0) std::memcpy(buffer_.data() + end_, bytes, size);
  end_ += static_cast<uint32_t>(size);
  return first;
}

void MatchFinder::Slide() {
  // Keep at least one window; move by whole windows.
  const uint32_t delta = (end_ - kWindowSize) / kWindowSize * kWindowSize;
  std::memmove(buffer_.data(), buffer_.data() + delta, end_ - delta);
  end_ -= delta;
  auto rebase = [delta](uint32_t& pos) { pos = (pos == kNone || pos < delta) ? kNone : pos - delta; };
  for (uint32_t& pos : head_) rebase(pos);
  for (uint32_t& pos : chain_) rebase(pos);
  for (uint32_t& pos : pair_head_) rebase(pos);
}

uint32_t MatchFinder::Hash3(uint32_t pos) const {
  const uint8_t* p = buffer_.data() + pos;
  const uint32_t value = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  return (value * 2654435761u) >> (32 - kHashBits);
}

uint32_t MatchFinder::Pair(uint32_t pos) const {
  return (uint32_t{buffer_[pos]} << 8) | buffer_[pos + 1];
}

uint32_t MatchFinder::MatchLength(uint32_t pos, uint32_t distance, uint32_t max_length) const {
  const uint8_t* a = buffer_.data() + pos;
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
  if (pos + 2 <= end_) {
    const uint32_t pair = Pair(pos);
    const uint32_t previous = pair_head_[pair];
    if (previous != kNone && pos - previous <= kMaxShortDistance && max_length >= 2) {
      out.push_back({2, pos - previous});
    }
    pair_head_[pair] = pos;
  }
  if (pos + 3 > end_) return;
  const uint32_t hash = Hash3(pos);
  uint32_t candidate = head_[hash];
  chain_[pos % kWindowSize] = candidate;
  head_[hash] = pos;
  if (max_length < 3) return;

  const uint8_t* here = buffer_.data() + pos;
  uint32_t best = 2;
  for (int depth = chain_depth_; depth > 0 && candidate != kNone; --depth) {
    const uint32_t distance = pos - candidate;
    if (distance > kMaxDistance) break;
    // A longer match must also agree at the byte just past the best so far.
    if (here[best] == buffer_[candidate + best]) {
      const uint32_t length = MatchLength(pos, distance, max_length);
      if (length > best) {
        best = length;
        out.push_back({length, distance});
        if (length >= nice_length_ || length == max_length) break;
      }
    }
    candidate = chain_[candidate % kWindowSize];
  }
}

void MatchFinder::Insert(uint32_t pos) {
  if (pos + 2 <= end_) pair_head_[Pair(pos)] = pos;
  if (pos + 3 > end_) return;
  const uint32_t hash = Hash3(pos);
  chain_[pos % kWindowSize] = head_[hash];
  head_[hash] = pos;
}

}  // namespace lz
