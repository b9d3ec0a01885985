// Forward transforms: each turns a block of an entry into the bytes that the decoder's
// filter of the same kind turns back into the block. They trust their caller for the
// run's length (within MaxBlockFor) and parameters (checked by the planner).
#pragma once
#include <cstdint>
#include <vector>

#include "pack/filter_kinds.h"

namespace pack {

// The run's block (run.length bytes at block) as the stream must carry it.
std::vector<uint8_t> ForwardFilter(const FilterRun& run, const uint8_t* block);

// The single transforms, for the dispatcher above and for tests. file_offset is the
// run's offset in the entry (the decoder's count of bytes written before the block).
void ForwardX86(uint8_t* block, uint32_t length, uint32_t file_offset, bool jumps_too);
void ForwardItanium(uint8_t* block, uint32_t length, uint32_t file_offset);
void ForwardWordDelta(uint8_t* block, uint32_t length, uint32_t stride);
void ForwardRipRelative(uint8_t* block, uint32_t length, uint32_t file_offset);
// Whether the 7 bytes at p start a MOV or LEA of a 64-bit register with a RIP-relative
// operand (REX.W, opcode 8B or 8D, ModRM with mod 00 and r/m 101): the pattern the
// RIP-relative program looks for.
inline bool IsRipRelativeMove(const uint8_t* p) {
  return (p[0] & 0xFB) == 0x48 && (p[1] == 0x8B || p[1] == 0x8D) && (p[2] & 0xC7) == 0x05;
}
std::vector<uint8_t> ForwardDelta(const uint8_t* block, uint32_t length, uint32_t channels);
std::vector<uint8_t> ForwardRgb(const uint8_t* block, uint32_t length, uint32_t width, uint32_t red);
std::vector<uint8_t> ForwardAudio(const uint8_t* block, uint32_t length, uint32_t channels);

}  // namespace pack
