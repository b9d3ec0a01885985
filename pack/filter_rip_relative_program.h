// The RIP-relative filter: an interpreted program that turns the absolute targets the
// encoder wrote into x86-64 MOV/LEA instructions back into RIP-relative displacements.
// It runs chained after E8E9 on the same code ranges.
#pragma once
#include <cstdint>
#include <vector>

namespace pack {

// Program code; the decoder gives it the block length (reg[4]) and the entry offset of
// the block (reg[6]).
const std::vector<uint8_t>& RipRelativeProgramCode();

}  // namespace pack
