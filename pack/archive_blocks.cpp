// Block layouts, field by field in the order the format defines.
#include "pack/archive_blocks.h"

#include "pack/header_bytes.h"

namespace pack {
using namespace qel_format;

// Packed sizes need the high fields only past 32 bits, unpacked sizes from 0xFFFFFFFF on: unpacked
// 0xFFFFFFFF gives true, packed 0xFFFFFFFF alone gives false.
bool NeedsLargeSizes(uint64_t packed_size, uint64_t unpacked_size) {
  return packed_size > 0xFFFFFFFFu || unpacked_size >= kUnknownSizeLow;
}

std::vector<uint8_t> BuildMainHeader(const MainHeaderFields& fields) {
  // The encrypt-version bit follows the optional field alone, so flag and trailing byte always
  // agree; the old-comment bit is never written.
  uint16_t flags = static_cast<uint16_t>(fields.flags & ~(kMainOldComment | kMainHasEncryptVersion));
  if (fields.encrypt_version) flags |= kMainHasEncryptVersion;
  HeaderBytes header(kMainBlock, flags);
  // Six reserved bytes after the 7-byte prefix make the 13-byte fixed main header.
  header.PutU16(0);  // reserved_word
  header.PutU32(0);  // reserved_dword
  if (fields.encrypt_version) header.PutU8(*fields.encrypt_version);
  return header.Finish();
}

std::vector<uint8_t> BuildFileHeader(const FileHeaderFields& fields) {
  const bool is_subblock = fields.block_type == kSubBlock;
  if (!is_subblock && !fields.subblock_data.empty()) throw PackError(Exit::Fatal, "sub-block data in a file header");
  const bool large = NeedsLargeSizes(fields.packed_size, fields.unpacked_size);
  // Readers size sub-block data with a fixed part of 32 bytes even when the high size
  // fields add 8, so that pair could never be read back.
  if (large && !fields.subblock_data.empty())
    throw PackError(Exit::Fatal, "sub-block data cannot accompany sizes of 4 GiB or more");
  // The reader stores extended times of any header into the file entry's times, so a
  // sub-block must not carry them.
  const std::vector<uint8_t> ext_time = is_subblock ? std::vector<uint8_t>{} : EncodeExtTime(fields.times);

  // The value lands in bits 5 to 7 and anything beyond three bits is masked off: 4 gives 0x80, 7
  // gives 0xE0.
  const uint16_t dictionary = static_cast<uint16_t>((fields.dictionary << kDictionaryShift) & kDictionaryMask);
  uint16_t flags = static_cast<uint16_t>(fields.flags | kHasDataSize | dictionary);
  if (large) flags |= kLarge;
  if (fields.name.unicode) flags |= kUnicodeName;
  if (fields.salt) flags |= kHasSalt;
  if (!ext_time.empty()) flags |= kHasExtTime;

  HeaderBytes header(fields.block_type, flags);
  // Low halves go here; the fields through attributes add 25 bytes to the 7-byte prefix, making
  // the 32-byte fixed part, and the high halves follow only with kLarge.
  header.PutU32(static_cast<uint32_t>(fields.packed_size));
  header.PutU32(static_cast<uint32_t>(fields.unpacked_size));
  header.PutU8(fields.host_os);
  header.PutU32(fields.data_crc);
  header.PutU32(ToDosTime(fields.times.modification));
  header.PutU8(fields.unpack_version);
  header.PutU8(fields.method);
  header.PutU16(static_cast<uint16_t>(fields.name.bytes.size()));
  header.PutU32(fields.attributes);
  if (large) {
    header.PutU32(static_cast<uint32_t>(fields.packed_size >> 32));
    header.PutU32(static_cast<uint32_t>(fields.unpacked_size >> 32));
  }
  header.PutBytes(fields.name.bytes);
  header.PutBytes(fields.subblock_data);
  if (fields.salt) header.PutBytes(fields.salt->data(), fields.salt->size());
  header.PutBytes(ext_time);
  std::vector<uint8_t> bytes = header.Finish();
  // An empty result from Finish is taken as a header too large for the format.
  if (bytes.empty()) throw PackError(Exit::Fatal, "header too large for the format");
  return bytes;
}

std::vector<uint8_t> BuildEndBlock(const EndBlockFields& fields) {
  // Caller bits for the optional fields are cleared so each is set only when its value is actually
  // written.
  uint16_t flags = static_cast<uint16_t>(fields.flags & ~(kEndHasDataCrc | kEndHasVolumeNumber));
  if (fields.archive_data_crc) flags |= kEndHasDataCrc;
  if (fields.volume_number) flags |= kEndHasVolumeNumber;
  HeaderBytes header(kEndBlock, flags);
  if (fields.archive_data_crc) header.PutU32(*fields.archive_data_crc);
  if (fields.volume_number) header.PutU16(*fields.volume_number);
  return header.Finish();
}

}  // namespace pack
