// Long repeats inside a PPM block, sent as the block's match commands instead of symbols:
// a copy of 32..287 bytes from 2 or more bytes back, or a run of 4..259 copies of the
// byte before. Only repeats long enough to save more than the command costs are taken
// (a command's symbols also go through the model, and the copied bytes do not).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_format.h"

struct PpmMatch {
  uint32_t distance = 0;  // 0: no match
  uint32_t length = 0;
};

inline constexpr uint32_t kPpmMinCopyLength = 32;
inline constexpr uint32_t kPpmMaxCopyLength = 287;
inline constexpr uint32_t kPpmMinCopyDistance = 2;
// The command could say 2^24 + 1, but the decoder's window holds only so much.
inline constexpr uint32_t kPpmMaxCopyDistance = lz::kMaxDistance;
inline constexpr uint32_t kPpmMinRunLength = 4;
inline constexpr uint32_t kPpmMaxRunLength = 259;

class PpmMatchFinder {
 public:
  // Repeats of at least these lengths are taken (each within its command's range).
  PpmMatchFinder(uint32_t min_copy, uint32_t min_run);

  // Starts a block: positions are offsets into data from here on.
  void Reset(const uint8_t* data, size_t size);
  // The repeat to send at position (after every earlier position was passed to Find or
  // Skip), reaching no further than limit. Records the position either way.
  PpmMatch Find(size_t position, size_t limit);
  // Records the positions a command covered, so later repeats can reach into them.
  void Skip(size_t from, size_t to);

 private:
  void Insert(size_t position);

  uint32_t min_copy_;
  uint32_t min_run_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint32_t> last_seen_;  // by hash of the next bytes: position + 1, 0 for none
};
