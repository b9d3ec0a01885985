// The decoder's 4 MB circular output window and the counters of its write stage. The
// window doubles as the output buffer: bytes between flushed_pos and write_pos wait there
// until the write stage (lz_window_flush.h) passes them on.
#pragma once
#include <cstdint>

#include "format/lz_alphabet.h"

class PackedIo;

constexpr uint32_t kWindowMask = kWindowSize - 1;

struct LzWindow {
  uint8_t* window = nullptr;  // kWindowSize bytes, zeroed at allocation
  uint32_t write_pos = 0;     // next position to receive output
  uint32_t flushed_pos = 0;   // output before this position has been passed on
  int64_t expected_size = 0;  // unpacked size of the entry; plain output beyond it is dropped
  int64_t written_size = 0;   // unpacked bytes produced for this entry so far
  PackedIo* sink = nullptr;

  // Room before write_pos would reach data not yet passed on; an empty window reports
  // the whole window.
  uint32_t FreeSpace() const {
    return flushed_pos == write_pos ? kWindowSize : (flushed_pos - write_pos) & kWindowMask;
  }
};
