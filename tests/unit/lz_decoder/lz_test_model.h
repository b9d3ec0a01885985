// Expected output of a hand-built stream: literals and byte-by-byte match copies, the
// plain meaning of each symbol, kept next to the symbols the test writes.
#pragma once
#include <cstdint>
#include <vector>

namespace lztest {

struct ExpectedOutput {
  std::vector<uint8_t> bytes;
  void Literal(uint8_t c) { bytes.push_back(c); }
  // Bytes before the start of the output read as zero (a fresh window is zeroed).
  void Match(uint32_t length, uint32_t distance) {
    for (uint32_t i = 0; i < length; i++) {
      size_t n = bytes.size();
      bytes.push_back(distance <= n ? bytes[n - distance] : 0);
    }
  }
};

// Deterministic bytes without long repeats.
inline uint8_t NoiseByte(uint32_t i) {
  uint32_t x = i * 2654435761u;
  return uint8_t(x >> 24 ^ x >> 13);
}

}  // namespace lztest
