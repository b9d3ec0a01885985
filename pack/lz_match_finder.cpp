// Hash-chain match finder (see lz_match_finder.h). Positions are buffer indexes; every
// stored position is below end_, and chain walks stop at the window's reach.
#include "pack/lz_match_finder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lz {

MatchFinder::MatchFinder(const Settings& settings)
    : settings_(settings),
      buffer_(new uint8_t[kBufferSize]),
      chain_(new uint32_t[kWindowSize]),
      triple_head_(size_t{1} << kTripleHashBits),
      pair_head_(size_t{1} << 16) {
  if (settings_.hash_bits < 8 || settings_.hash_bits > kMaxHashBits) {
    throw std::invalid_argument("LZ match finder: hash size out of range");
  }
  head_.resize(size_t{1} << settings_.hash_bits);
  Reset();
}

void MatchFinder::Reset() {
  end_ = 0;
  std::fill(head_.begin(), head_.end(), kNone);
  std::fill(triple_head_.begin(), triple_head_.end(), kNone);
  std::fill(pair_head_.begin(), pair_head_.end(), kNone);
}

uint32_t MatchFinder::Append(const uint8_t* bytes, size_t size) {
  if (size > kMaxAppend) throw std::length_error("LZ match finder: piece too large");
  if (end_ + size > kBufferSize) Slide();
  const uint32_t first = end_;
  if (size != 0) std::memcpy(buffer_.get() + end_, bytes, size);
  end_ += static_cast<uint32_t>(size);
  // Chain slots are cleared as positions first reach them, so small inputs touch little
  // memory, and sliding never reads a slot that was never set.
  const uint32_t reached = std::min(end_, kWindowSize);
  if (chain_cleared_ < reached) {
    std::fill(chain_.get() + chain_cleared_, chain_.get() + reached, kNone);
    chain_cleared_ = reached;
  }
  return first;
}

void MatchFinder::Slide() {
  // Keep at least one window; move by whole windows.
  const uint32_t delta = (end_ - kWindowSize) / kWindowSize * kWindowSize;
  std::memmove(buffer_.get(), buffer_.get() + delta, end_ - delta);
  end_ -= delta;
  auto rebase = [delta](uint32_t& pos) { pos = (pos == kNone || pos < delta) ? kNone : pos - delta; };
  for (uint32_t& pos : head_) rebase(pos);
  for (uint32_t& pos : triple_head_) rebase(pos);
  for (uint32_t& pos : pair_head_) rebase(pos);
  for (uint32_t i = 0; i < kWindowSize; ++i) rebase(chain_[i]);
}

uint32_t MatchFinder::Hash4(uint32_t pos) const {
  uint32_t value;
  std::memcpy(&value, buffer_.get() + pos, 4);
  return (value * 2654435761u) >> (32 - settings_.hash_bits);
}

uint32_t MatchFinder::Hash3(uint32_t pos) const {
  const uint8_t* p = buffer_.get() + pos;
  const uint32_t value = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  return (value * 2654435761u) >> (32 - kTripleHashBits);
}

uint32_t MatchFinder::Pair(uint32_t pos) const {
  return (uint32_t{buffer_[pos]} << 8) | buffer_[pos + 1];
}

uint32_t MatchFinder::MatchLength(uint32_t pos, uint32_t distance, uint32_t max_length) const {
  const uint8_t* a = buffer_.get() + pos;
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
    // and longer ones are the chain's business.
    uint32_t& triple_head = triple_head_[Hash3(pos)];
    if (best < max_length && triple_head != kNone && pos - triple_head < kFirstLengthBonus) {
      offer(triple_head);
    }
    triple_head = pos;
  }
  if (pos + 4 > end_) return;
  uint32_t& head = head_[Hash4(pos)];
  uint32_t candidate = head;
  chain_[pos % kWindowSize] = candidate;
  head = pos;

  const uint8_t* here = buffer_.get() + pos;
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
    candidate = chain_[candidate % kWindowSize];
  }
}

void MatchFinder::Insert(uint32_t pos) {
  if (settings_.short_matches && pos + 3 <= end_) {
    pair_head_[Pair(pos)] = pos;
    triple_head_[Hash3(pos)] = pos;
  }
  if (pos + 4 > end_) return;
  uint32_t& head = head_[Hash4(pos)];
  chain_[pos % kWindowSize] = head;
  head = pos;
}

}  // namespace lz
