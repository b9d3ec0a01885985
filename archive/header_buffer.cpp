// Filling header bytes from the archive, in clear or through the header cipher. Only bytes
// that were read and decrypted count as filled; a short read at the end of the file leaves
// the rest of the header absent rather than made up.
#include "archive/header_buffer.h"

#include "unpack/crc32.h"

namespace {
constexpr uint32_t kAesBlock = 16;
}

void HeaderBuffer::Fill(uint32_t count) {
  if (count == 0) return;
  if (cipher_ == nullptr) {
    bytes_.Resize(static_cast<int32_t>(filled + count));
    const int32_t read = file_.ReadBlock(bytes_.Items + filled, count);
    if (read > 0) filled += static_cast<uint32_t>(read);
    bytes_.Resize(static_cast<int32_t>(filled));
    return;
  }
  const uint32_t held = static_cast<uint32_t>(bytes_.Count) - filled;
  if (count <= held) {
    filled += count;
    return;
  }
  const uint32_t needed = (count - held + kAesBlock - 1) / kAesBlock * kAesBlock;
  const int32_t old_end = bytes_.Count;
  bytes_.Resize(old_end + static_cast<int32_t>(needed));
  const int32_t read = file_.ReadBlock(bytes_.Items + old_end, needed);
  // A cut final block cannot be decrypted: it is dropped with the rest of the shortfall.
  const int32_t whole = read > 0 ? read / static_cast<int32_t>(kAesBlock) * static_cast<int32_t>(kAesBlock) : 0;
  if (whole > 0) cipher_->AesDecryptCbc(bytes_.Items + old_end, whole, bytes_.Items + old_end);
  bytes_.Resize(old_end + whole);
  const uint32_t available = static_cast<uint32_t>(bytes_.Count) - filled;
  filled += count < available ? count : available;
}

uint32_t HeaderBuffer::HeaderCrc(uint32_t end) const {
  if (filled <= 2 || end <= 2) return 0xFFFFFFFFu;
  if (end > filled) end = filled;
  return Crc32(0xFFFFFFFFu, bytes_.Items + 2, end - 2);
}
