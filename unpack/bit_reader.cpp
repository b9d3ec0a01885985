// Refill rule of the bit input: keeps the unread tail, pulls whole 16-byte multiples from the
// packed source, and never lets a position run outside the buffer and its zeroed tail.
#include "unpack/bit_reader.h"

#include <cstdlib>
#include <cstring>

#include "unpack/packed_io.h"

namespace {
// Past this position the unread tail moves to the start of the buffer before a read.
constexpr int kMoveThreshold = kInputSize / 2;
// Requests are multiples of the cipher block so decryption stays whole-block.
constexpr int kReadGranule = 16;
}  // namespace

BitReader::~BitReader() { std::free(in_buf); }

bool BitReader::Allocate() {
  if (in_buf == nullptr) in_buf = static_cast<uint8_t*>(std::calloc(kInputSize + kInputTailPad, 1));
  at.bytes = in_buf;
  return in_buf != nullptr;
}

bool BitReader::RefillInput() {
  int kept = read_top - at.byte_pos;
  if (kept < 0) return false;
  if (at.byte_pos > kMoveThreshold) {
    if (kept > 0) std::memmove(in_buf, in_buf + at.byte_pos, size_t(kept));
    at.byte_pos = 0;
    read_top = kept;
  }
  int request = (kInputSize - read_top) & ~(kReadGranule - 1);
  int got = request > 0 ? source->ReadPacked(in_buf + read_top, request) : 0;
  if (got > 0) read_top += got > request ? request : got;
  read_border = read_top - kRefillMargin;
  return got != -1;
}

uint8_t BitReader::NextInputByte() {
  if (at.byte_pos > kInputSize - kRefillMargin) RefillInput();
  // After a failed refill the position would run on without end: it stops at the tail
  // instead and reads zeros, and the main loop's refill check ends the entry.
  if (at.byte_pos >= kInputSize + kInputTailPad - kMaxReadAhead) return 0;
  return in_buf[at.byte_pos++];
}
