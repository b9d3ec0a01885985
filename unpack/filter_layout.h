// Memory layout of the filter machine and little-endian access to it, shared by the
// interpreter, the native filters and the write stage. Addresses here are trusted constants;
// every address computed from a program is masked with kFilterMemoryMask before use.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// Memory and register access go through byte pointers: byte-mode stores write the low byte of
// a register in place, which is the low-order byte only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "filter machine needs a little-endian host");

constexpr uint32_t kFilterMemorySize = 0x40000;
constexpr uint32_t kFilterMemoryMask = kFilterMemorySize - 1;
// A 32-bit access at the last masked address reaches three bytes further.
constexpr uint32_t kFilterMemorySpare = 4;

// The block to filter starts at 0; the global area follows it and the stack ends memory.
constexpr uint32_t kFilterGlobalAddress = 0x3C000;
constexpr uint32_t kFilterGlobalSize = 0x2000;
constexpr uint32_t kFilterFixedGlobalSize = 0x40;
constexpr uint32_t kFilterStackTop = kFilterMemorySize;

// Words of the fixed global part (offsets from kFilterGlobalAddress).
constexpr uint32_t kGlobalRegisters = 0x00;    // initial reg[0..6]
constexpr uint32_t kGlobalBlockLength = 0x1C;  // in: block length; out: output length
constexpr uint32_t kGlobalOutputPos = 0x20;    // out: where the output lies
constexpr uint32_t kGlobalWrittenLow = 0x24;   // bytes of the entry written before this block
constexpr uint32_t kGlobalWrittenHigh = 0x28;
constexpr uint32_t kGlobalUseCount = 0x2C;     // earlier uses of the stored filter
constexpr uint32_t kGlobalKeepSize = 0x30;     // out: global bytes to keep beyond the fixed part

inline uint32_t LoadLe32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

inline void StoreLe32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
