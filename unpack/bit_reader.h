// Bit input of the compressed stream: a 32 KB window over the packed bytes, read most
// significant bit first, refilled from a PackedIo. Peeks never check bounds themselves; the
// callers' refill checks against read_border / read_top keep them inside the buffer.
#pragma once
#include <cstdint>
#include <cstring>

class PackedIo;

// Size of the input window; every read request is a multiple of 16 bytes below it so
// decryption never sees a partial block except at the end of the data.
constexpr int kInputSize = 32768;
// The main loop refills once byte_pos passes read_top - kRefillMargin; no loop turn consumes
// that many bytes.
constexpr int kRefillMargin = 30;
// Reads reach at most this far past the read position: the bit cache loads 8 bytes from up
// to 8 bytes ahead (a 16-bit peek needs only 4).
constexpr int kMaxReadAhead = 16;
// Damaged data may carry the read position past read_top until the next refill check fails:
// at most one table header (22 bytes) after a successful refill. The zeroed tail keeps those
// positions and their read-ahead inside the allocation.
constexpr int kInputTailPad = 64;
static_assert(22 + kMaxReadAhead <= kInputTailPad, "tail pad too short");

// Read position in the input window. The decoding loops copy it into a local so it stays
// in registers across window stores (byte stores may alias any member).
struct BitPosition {
  const uint8_t* bytes = nullptr;  // the input window
  int byte_pos = 0;                // byte holding the next unread bit
  uint32_t bit_pos = 0;            // bits of that byte already consumed, from its top (0..7)

  // The next 16 stream bits, the first one in bit 15 (reads 4 bytes from byte_pos).
  uint32_t PeekBits16() const {
    uint32_t word;
    std::memcpy(&word, bytes + byte_pos, 4);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap32(word);
#endif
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
};

// The hot decoding loop's view of the input: up to 64 upcoming bits in a register, refilled
// a whole number of bytes at a time. Fill reads 8 bytes from next, which is at most 8 bytes
// past the read position, so the tail pad covers it.
struct BitCache {
  const uint8_t* bytes = nullptr;  // the input window
  uint64_t bits = 0;               // upcoming bits, the next one in bit 63
  uint32_t count = 0;              // how many of them are counted as loaded
  int next = 0;                    // next byte of the input window to enter the cache

  // After a fill at least this many bits are cached.
  static constexpr uint32_t kFilledBits = 56;

  void Start(const BitPosition& position) {
    bytes = position.bytes;
    next = position.byte_pos;
    bits = 0;
    count = 0;
    Fill();
    SkipBits(position.bit_pos);
  }
  void Fill() {
    uint64_t word;
    std::memcpy(&word, bytes + next, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    // Bits below count that are already cached are the same stream bits as word's top.
    bits |= word >> count;
    uint32_t taken = (63 - count) >> 3;
    next += int(taken);
    count += taken << 3;
  }
  // Byte holding the next unread bit.
  int BytePos() const { return next - int((count + 7) >> 3); }
  BitPosition Position() const {
    uint32_t consumed = uint32_t(next) * 8 - count;
    return BitPosition{bytes, int(consumed >> 3), consumed & 7};
  }
  uint32_t PeekBits16() const { return uint32_t(bits >> 48); }
  void SkipBits(uint32_t n) {
    bits <<= n;
    count -= n;
  }
  uint32_t ReadBits(uint32_t n) {
    uint32_t value = PeekBits16() >> (16 - n);
    SkipBits(n);
    return value;
  }
};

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
  void Reset() { at.byte_pos = 0; at.bit_pos = 0; read_top = 0; read_border = 0; }

  // Pulls more packed bytes; false when the reader already ran past the valid data or the
  // source failed. At the end of the data it returns true and read_top stops growing.
  bool RefillInput();

  uint32_t PeekBits16() const { return at.PeekBits16(); }
  void SkipBits(uint32_t n) { at.SkipBits(n); }
  uint32_t ReadBits(uint32_t n) { return at.ReadBits(n); }
  void AlignToByte() { SkipBits((8 - at.bit_pos) & 7); }

  // Byte interface of PPM blocks (bit position not used).
  uint8_t NextInputByte();

  // True when fewer than margin valid bytes are left after byte_pos.
  bool NearTop(int margin) const { return at.byte_pos > read_top - margin; }
  bool PastBorder() const { return at.byte_pos > read_border; }
  bool PastTop() const { return at.byte_pos > read_top; }

  // For the decoding loops' local copy; a refill may move the bytes, so the copy is taken
  // again after every call that reads input.
  const BitPosition& Position() const { return at; }
  void SetPosition(const BitPosition& position) {
    at.byte_pos = position.byte_pos;
    at.bit_pos = position.bit_pos;
  }
  int ReadBorder() const { return read_border; }

 private:
  uint8_t* in_buf = nullptr;  // kInputSize bytes of input plus the zeroed tail pad
  BitPosition at;             // next unread bit in in_buf
  int read_top = 0;           // number of valid bytes in in_buf
  int read_border = 0;        // read_top - kRefillMargin
  PackedIo* source = nullptr;
};
