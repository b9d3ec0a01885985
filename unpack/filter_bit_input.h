// Bit input over a filter's own bytes (a definition's data or a program's code), most
// significant bit first. Trusts no length: bits past the end of the bytes read as zeros, so a
// hostile definition can never make it read outside its buffer.
#pragma once
#include <cstdint>

class FilterBitInput {
 public:
  FilterBitInput(const uint8_t* bytes, uint32_t length) : bytes_(bytes), length_(length) {}

  // The next 16 bits, the first one in bit 15.
  uint32_t Peek16() const {
    uint64_t byte = bit_pos_ >> 3;
    uint32_t window = (uint32_t(ByteAt(byte)) << 16) | (uint32_t(ByteAt(byte + 1)) << 8) | ByteAt(byte + 2);
    return (window >> (8 - (bit_pos_ & 7))) & 0xFFFF;
  }
  void Skip(uint32_t bits) { bit_pos_ += bits; }
  // bits (1..16) as a number.
  uint32_t Read(uint32_t bits) {
    uint32_t value = Peek16() >> (16 - bits);
    Skip(bits);
    return value;
  }
  // Index of the byte holding the next unread bit.
  uint64_t BytePos() const { return bit_pos_ >> 3; }

 private:
  uint8_t ByteAt(uint64_t index) const { return index < length_ ? bytes_[index] : 0; }

  const uint8_t* bytes_;
  uint32_t length_;
  uint64_t bit_pos_ = 0;
};

// The variable-length numbers of filter code and definitions: 4, 8 or negative 8-bit values,
// or a full 16- or 32-bit value.
uint32_t ReadFilterNumber(FilterBitInput& in);
