// The two ends a decoder talks to: packed bytes in, unpacked bytes out.
// The data pipeline implements both for real archives; tests, fuzzers and benchmarks
// implement them over memory, so every decoder runs unchanged from any source.
#pragma once
#include <cstddef>
#include <cstdint>

class PackedIo {
 public:
  // Up to count next packed bytes of the entry (decrypted); 0 at the end, -1 on failure.
  virtual int ReadPacked(uint8_t* buffer, int count) = 0;
  // Unpacked output, in order.
  virtual void WriteUnpacked(const uint8_t* buffer, size_t count) = 0;

 protected:
  ~PackedIo() = default;
};
