// Bit input of the compressed stream: a 32 KB window over the packed bytes, read most
// significant bit first, refilled from a PackedIo. Peeks never check bounds themselves; the
// callers' refill checks against read_border / read_top keep them inside the buffer.
#pragma once
#include <cstdint>

class PackedIo;

// Size of the input window; every read request is a multiple of 16 bytes below it so
// decryption never sees a partial block except at the end of the data.
constexpr int kInputSize = 32768;
// The main loop refills once byte_pos passes read_top - kRefillMargin; no loop turn consumes
// that many bytes.
constexpr int kRefillMargin = 30;
// Damaged data may carry reads past read_top until the next refill check fails: at most one
// table header (22 bytes) plus a 4-byte peek after a successful refill. The zeroed tail keeps
// those reads inside the allocation.
constexpr int kInputTailPad = 64;

class BitReader {
 public:
  BitReader() = default;
  ~BitReader();
  BitReader(const BitReader&) = delete;
  BitReader& operator=(const BitReader&) = delete;

  // Allocates the input window once; false when memory is short.
  bool Allocate();
  void AttachSource(PackedIo* io) { source = io; }
  // Start of an entry: any unread input of the previous one is discarded.
  void Reset() { byte_pos = 0; bit_pos = 0; read_top = 0; read_border = 0; }

  // Pulls more packed bytes; false when the reader already ran past the valid data or the
  // source failed. At the end of the data it returns true and read_top stops growing.
  bool RefillInput();

  // The next 16 stream bits, the first one in bit 15.
  uint32_t PeekBits16() const {
    const uint8_t* p = in_buf + byte_pos;
    uint32_t word = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    return (word << bit_pos) >> 16;
  }
  void SkipBits(uint32_t n) {
    uint32_t bits = bit_pos + n;
    byte_pos += int(bits >> 3);
    bit_pos = bits & 7;
  }
  // n bits (1..16) as a number.
  uint32_t ReadBits(uint32_t n) {
    uint32_t value = PeekBits16() >> (16 - n);
    SkipBits(n);
    return value;
  }
  void AlignToByte() { SkipBits((8 - bit_pos) & 7); }

  // Byte interface of PPM blocks (bit position not used).
  uint8_t NextInputByte();

  // True when fewer than margin valid bytes are left after byte_pos.
  bool NearTop(int margin) const { return byte_pos > read_top - margin; }
  bool PastBorder() const { return byte_pos > read_border; }
  bool PastTop() const { return byte_pos > read_top; }

 private:
  uint8_t* in_buf = nullptr;  // kInputSize bytes of input plus the zeroed tail pad
  int byte_pos = 0;           // byte holding the next unread bit
  uint32_t bit_pos = 0;       // bits of that byte already consumed, from its top (0..7)
  int read_top = 0;           // number of valid bytes in in_buf
  int read_border = 0;        // read_top - kRefillMargin
  PackedIo* source = nullptr;
};
