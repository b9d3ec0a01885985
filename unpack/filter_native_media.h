// What the native filters for tables, images and audio share: the block lies at
// memory[0, length) and the output is written right after it; lengths at or above
// kMediaBlockLimit are refused, so input and output both fit below the global area. Each
// filter checks the length once and then works on plain pointers.
//
// All three are chains of one byte after another within a channel. The work that does not
// depend on the previous byte (a whole image row's predictor bounds, the audio predictor's
// error sums) is done apart from the chain, several bytes at a time where SSE2 is there, so
// that the chain itself stays a few instructions long.
#pragma once
#include <cstdint>

#include "unpack/filter_layout.h"

inline constexpr uint32_t kMediaBlockLimit = kFilterGlobalAddress / 2;

inline void SetOutputPosition(uint8_t* memory, uint32_t length) {
  StoreLe32(memory + kFilterGlobalAddress + kGlobalOutputPos, length);
}

// A channel number at or beyond length has no bytes; capping it keeps hostile counts cheap.
inline uint32_t UsefulChannels(uint32_t channels, uint32_t length) { return channels < length ? channels : length; }

// Bytes of channel c (c < channels <= length) when length bytes are dealt out in turn.
inline uint32_t ChannelBytes(uint32_t length, uint32_t channels, uint32_t c) {
  return (length - 1 - c) / channels + 1;
}

// Keeps the compiler from regrouping a chain of vector operations: its latency depends on
// the grouping.
#if defined(__GNUC__)
#define QEL_KEEP_VECTOR(x) __asm__("" : "+x"(x))
#else
#define QEL_KEEP_VECTOR(x) ((void)0)
#endif
