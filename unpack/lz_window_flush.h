// Write stage of the LZ decoder: moves finished window data to the sink, clipped to the
// entry's expected size. Pending filter runs hook in here (FlushWindow walks them in stream
// order and writes their ranges filtered); plain ranges go out as they are.
#pragma once
#include <cstdint>

#include "unpack/lz_window.h"

// Passes on everything from flushed_pos to write_pos and advances flushed_pos.
void FlushWindow(LzWindow& out);

// Writes window positions start..end (end exclusive, wrapping at the window end) with the
// expected-size clip; counts them in written_size.
void WritePlainRange(LzWindow& out, uint32_t start, uint32_t end);
