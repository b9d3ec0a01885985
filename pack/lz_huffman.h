// Huffman code lengths limited to 15 bits and the canonical codes the decoder expects
// (codes assigned by increasing length, ties by symbol value). Frequencies may be zero.
#pragma once
#include <cstdint>
#include <vector>

namespace lz {

// Optimal code lengths of at most max_length bits for the given frequencies (package
// merge). Unused symbols get length 0; a single used symbol gets length 1.
std::vector<uint8_t> LimitedCodeLengths(const std::vector<uint32_t>& frequencies, int max_length);

// Canonical code of each symbol, right-aligned in its length.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths);

}  // namespace lz
