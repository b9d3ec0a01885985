// HeaderBuffer: the bytes of one header as read from the archive, decrypted when headers
// are encrypted. It holds exactly what was read (and decrypted), so parsing through a
// HeaderCursor over it can never see bytes that did not come from the file.
#pragma once
#include <cstdint>

#include "crypt/aes_context.h"
#include "platform/disk_file.h"
#include "platform/dyn_array.h"

class HeaderBuffer {
 public:
  HeaderBuffer(DiskFile& file, AesContext* cipher) : file_(file), cipher_(cipher) {}

  // Reads the next `count` header bytes; `filled` grows by what was actually read.
  void Fill(uint32_t count);
  // CRC-32 register (not complemented) over bytes 2 .. end; 0xFFFFFFFF for 2 bytes or less.
  uint32_t HeaderCrc(uint32_t end) const;
  // Decrypted bytes beyond the header: the padding of an encrypted header.
  uint32_t Padding() const { return static_cast<uint32_t>(bytes_.Count) - filled; }
  const uint8_t* Bytes() const { return bytes_.Items; }

  uint32_t filled = 0;

 private:
  DiskFile& file_;
  AesContext* cipher_;
  DynArray<uint8_t> bytes_;
};
