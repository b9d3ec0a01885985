// The seven standard filters run natively. Each works on the whole machine memory (block at
// 0, global area at kFilterGlobalAddress) and trusts nothing it is given: block lengths are
// checked against the filter's limit and register parameters only steer loops bounded by it.
#pragma once
#include <cstdint>

// Runs native filter number with the machine's registers: reg[4] the block length, reg[6] the
// bytes of the entry written before the block, reg[0] and reg[1] the filter's parameters.
void RunNativeFilter(uint32_t number, uint8_t* memory, const uint32_t reg[8]);

// Relative call (and jump) targets back to the file-relative form, in place.
void NativeE8(uint8_t* memory, uint32_t length, uint32_t file_offset, bool also_e9);
void NativeItanium(uint8_t* memory, uint32_t length, uint32_t file_offset);
// The following write their output after the block, at memory + length.
void NativeDelta(uint8_t* memory, uint32_t length, uint32_t channels);
void NativeRgb(uint8_t* memory, uint32_t length, uint32_t width, uint32_t red_position);
void NativeAudio(uint8_t* memory, uint32_t length, uint32_t channels);
void NativeUpcase(uint8_t* memory, uint32_t length);
