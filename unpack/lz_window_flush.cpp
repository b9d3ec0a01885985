// Plain output of the window: at most two pieces per range (before and after the wrap),
// each clipped so an entry never produces more than its expected size.
#include "unpack/lz_window_flush.h"

#include "unpack/packed_io.h"

// Bytes past the expected size are dropped but still counted: written_size then exceeds
// the expected size, which is what stops the main loop. (Were a piece arriving exactly at
// the expected size left uncounted, a damaged stream could keep the decoder copying
// matches for as long as its input lasts.)
void WriteClipped(LzWindow& out, const uint8_t* data, uint32_t length) {
  if (out.written_size >= out.expected_size) {
    out.written_size += length;
    return;
  }
  int64_t room = out.expected_size - out.written_size;
  uint32_t count = room < int64_t(length) ? uint32_t(room) : length;
  if (count > 0) out.sink->WriteUnpacked(data, count);
  out.written_size += length;
}

void WritePlainRange(LzWindow& out, uint32_t start, uint32_t end) {
  if (end < start) {
    WriteClipped(out, out.window + start, kWindowSize - start);
    start = 0;
  }
  WriteClipped(out, out.window + start, end - start);
}

void FlushWindow(LzWindow& out, FilterStage& filters) {
  // Filter runs whose range has been reached are written first, in stream order (plain
  // bytes before each run's start go out first); then the plain tail.
  if (!filters.WriteReadyRuns(out)) return;
  WritePlainRange(out, out.flushed_pos, out.write_pos);
  out.flushed_pos = out.write_pos;
}
