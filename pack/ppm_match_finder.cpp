// One candidate per hash of the next eight bytes, the latest: long repeats in text are
// usually the latest copy of a line or a block of lines, and the check is cheap.
#include "pack/ppm_match_finder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kHashBits = 18;
constexpr size_t kHashedBytes = 8;

// Reads the eight bytes at p in host byte order (memcpy allows any alignment), multiplies them by
// an odd 64-bit constant and keeps the top kHashBits bits, so the result always indexes the
// 2^18-entry table.
uint32_t HashAt(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return static_cast<uint32_t>((v * 0x9E3779B97F4A7C15ULL) >> (64 - kHashBits));
}

// The two ranges may overlap; a run check compares position - 1 with position, so each byte is
// tested against the one before it.
size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t most) {
  size_t n = 0;
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

PpmMatchFinder::PpmMatchFinder(uint32_t min_copy, uint32_t min_run)
    : min_copy_(std::max(min_copy, kPpmMinCopyLength)), min_run_(std::max(min_run, kPpmMinRunLength)) {}

void PpmMatchFinder::Reset(const uint8_t* data, size_t size) {
  data_ = data;
  size_ = size;
  last_seen_.assign(size_t{1} << kHashBits, 0);
}

// Positions whose eight hashed bytes would pass the end are never entered. Storing position + 1
// keeps 0 free to mean "none", since position 0 is valid.
void PpmMatchFinder::Insert(size_t position) {
  if (position + kHashedBytes <= size_) last_seen_[HashAt(data_ + position)] = static_cast<uint32_t>(position + 1);
}

void PpmMatchFinder::Skip(size_t from, size_t to) {
  for (size_t p = from; p < to; ++p) Insert(p);
}

// Expects position <= min(limit, size), or room wraps. A run wins outright, and a copy is looked
// up only when none was found. For "xaaaaa" at position 2, bytes 2..5 each equal the byte before,
// giving a run of 4.
PpmMatch PpmMatchFinder::Find(size_t position, size_t limit) {
  PpmMatch best;
  const size_t room = std::min(limit, size_) - position;
  if (position > 0 && room >= min_run_) {
    const size_t run = CommonLength(data_ + position - 1, data_ + position, std::min<size_t>(room, kPpmMaxRunLength));
    if (run >= min_run_) best = {1, static_cast<uint32_t>(run)};
  }
  if (best.distance == 0 && room >= min_copy_ && position + kHashedBytes <= size_) {
    const uint32_t seen = last_seen_[HashAt(data_ + position)];
    if (seen != 0) {
      const size_t from = seen - 1;
      const size_t distance = position - from;
      // Distance 1 is left to the run command, whose own check comes first.
      if (distance >= kPpmMinCopyDistance && distance <= kPpmMaxCopyDistance) {
        const size_t length =
            CommonLength(data_ + from, data_ + position, std::min<size_t>(room, kPpmMaxCopyLength));
        if (length >= min_copy_) best = {static_cast<uint32_t>(distance), static_cast<uint32_t>(length)};
      }
    }
  }
  // Inserted only after the lookup, so the candidate is always an earlier position and never this
  // one.
  Insert(position);
  return best;
}
