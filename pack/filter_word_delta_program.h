// The word-delta filter: an interpreted program (no standard filter does this) that
// rebuilds 16-bit little-endian words sent as differences from the word a stride before.
#pragma once
#include <cstdint>
#include <vector>

namespace pack {

// Program code; the run passes the stride (even, at least 2) in reg[0].
const std::vector<uint8_t>& WordDeltaProgramCode();

}  // namespace pack
