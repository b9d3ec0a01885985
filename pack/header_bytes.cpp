// Sealing of block headers: size and CRC are written last, over the final bytes.
#include "pack/header_bytes.h"

#include "format/archive_format.h"
#include "unpack/crc32.h"

namespace pack {

// The prefix keeps the CRC at bytes 0..1 and the size at 5..6 zero until Finish fills them; the
// type goes to byte 2 and the flags, little-endian, to 3..4.
HeaderBytes::HeaderBytes(uint8_t block_type, uint16_t block_flags) {
  bytes_.assign(qel_format::kPrefixSize, 0);
  bytes_[2] = block_type;
  bytes_[3] = static_cast<uint8_t>(block_flags);
  bytes_[4] = static_cast<uint8_t>(block_flags >> 8);
}

void HeaderBytes::PutU16(uint16_t value) {
  bytes_.push_back(static_cast<uint8_t>(value));
  bytes_.push_back(static_cast<uint8_t>(value >> 8));
}

// Low half first, so 0x11223344 is appended as 44 33 22 11.
void HeaderBytes::PutU32(uint32_t value) {
  PutU16(static_cast<uint16_t>(value));
  PutU16(static_cast<uint16_t>(value >> 16));
}

std::vector<uint8_t> HeaderBytes::Finish() {
  // Past 65535 bytes the size cannot fit in bytes 5..6, so an empty result is returned instead of
  // a truncated size.
  if (bytes_.size() > kMaxHeaderSize) return {};
  bytes_[5] = static_cast<uint8_t>(bytes_.size());
  bytes_[6] = static_cast<uint8_t>(bytes_.size() >> 8);
  // The CRC is taken only after the size is written, because it covers bytes 2 onward, the size
  // field included.
  const uint16_t crc = HeaderCrc16(bytes_);
  bytes_[0] = static_cast<uint8_t>(crc);
  bytes_[1] = static_cast<uint8_t>(crc >> 8);
  return bytes_;
}

uint16_t HeaderCrc16(const std::vector<uint8_t>& header) {
  // Starts past the two CRC bytes, which cannot cover themselves; the cast keeps the low 16 bits.
  return static_cast<uint16_t>(Crc32Of(header.data() + 2, header.size() - 2));
}

}  // namespace pack
