// Write stage of the LZ decoder: moves finished window data to the sink, clipped to the
// entry's expected size. Pending filter runs hook in here (FlushWindow walks them in stream
// order and writes their ranges filtered); plain ranges go out as they are.
#pragma once
#include <cstdint>

#include "unpack/filter_stage.h"
#include "unpack/lz_window.h"

// Passes on everything from flushed_pos to write_pos, ranges of pending filter runs filtered,
// and advances flushed_pos; a run whose range is not complete holds back what follows it.
void FlushWindow(LzWindow& out, FilterStage& filters);

// Writes length bytes with the expected-size clip; counts them in written_size.
void WriteClipped(LzWindow& out, const uint8_t* data, uint32_t length);

// Writes window positions start..end (end exclusive, wrapping at the window end) with the
// expected-size clip; counts them in written_size.
void WritePlainRange(LzWindow& out, uint32_t start, uint32_t end);
