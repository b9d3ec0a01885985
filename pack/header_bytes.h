// Little-endian builder for one block header. Finish() fills in `header_size` and the
// 16-bit header CRC, so every block the writer emits is sealed the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pack {

constexpr size_t kMaxHeaderSize = 0xFFFF;  // header_size is a u16

class HeaderBytes {
 public:
  HeaderBytes(uint8_t block_type, uint16_t block_flags);

  void PutU8(uint8_t value) { bytes_.push_back(value); }
  void PutU16(uint16_t value);
  void PutU32(uint32_t value);
  void PutBytes(const std::vector<uint8_t>& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void PutBytes(const uint8_t* data, size_t count) { bytes_.insert(bytes_.end(), data, data + count); }

  // Writes header_size and header_crc; empty when the header outgrows its u16 size.
  std::vector<uint8_t> Finish();

 private:
  std::vector<uint8_t> bytes_;
};

// Low 16 bits of the complemented CRC-32 over the header from offset 2 to its end.
uint16_t HeaderCrc16(const std::vector<uint8_t>& header);

}  // namespace pack
