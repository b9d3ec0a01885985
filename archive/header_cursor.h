// Bounded little-endian field reader over the bytes of one header. It trusts nothing about
// the declared sizes: a field that lies beyond the bytes actually read reads as 0, so a
// header whose header_size is too small for its flags can never make us read past the buffer.
#pragma once
#include <cstdint>
#include <cstring>

class HeaderCursor {
 public:
  HeaderCursor(const uint8_t* bytes, uint32_t filled) : bytes_(bytes), filled_(filled) {}

  uint8_t GetU8() {
    uint8_t value = 0;
    GetBytes(&value, 1);
    return value;
  }
  uint16_t GetU16() {
    uint8_t b[2];
    GetBytes(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t GetU32() {
    uint8_t b[4];
    GetBytes(b, 4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  // Copies count bytes; the part beyond the filled bytes is zero. read_pos always advances
  // by count, so later fields of a short header also read as 0.
  void GetBytes(void* destination, uint32_t count) {
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t available = read_pos_ < filled_ ? filled_ - read_pos_ : 0;
    uint32_t copied = count < available ? count : available;
    if (copied > 0) memcpy(out, bytes_ + read_pos_, copied);
    if (count > copied) memset(out + copied, 0, count - copied);
    Skip(count);
  }
  void Skip(uint32_t count) {
    // Saturate instead of wrapping: a later read then just sees zeros.
    read_pos_ = count > UINT32_MAX - read_pos_ ? UINT32_MAX : read_pos_ + count;
  }

  // The parsed extent, clipped to what was read: the "processed bytes" of the CRC rule.
  uint32_t ProcessedBytes() const { return read_pos_ < filled_ ? read_pos_ : filled_; }

 private:
  const uint8_t* bytes_;
  uint32_t filled_;
  uint32_t read_pos_ = 0;
};
