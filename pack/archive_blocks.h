// Byte images of the blocks of the archive format, version 2.9: marker, main header,
// file and sub-block headers, end-of-archive block. Pure functions of their fields, so
// tests can pin every byte and the writer stays deterministic.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "format/archive_format.h"
#include "pack/entry_name.h"
#include "pack/entry_times.h"
#include "pack/pack_error.h"

namespace pack {

// The whole marker, as the writer puts it in front of every archive. The writer is never
// linked into the module, so a whole copy here is never found by the module's search.
constexpr std::array<uint8_t, 7> kMarker = {
    qel_format::kMarkerHead[0], qel_format::kMarkerHead[1], qel_format::kMarkerTail[0],
    qel_format::kMarkerTail[1], qel_format::kMarkerTail[2], qel_format::kMarkerTail[3],
    qel_format::kMarkerTail[4]};

struct MainHeaderFields {
  uint16_t flags = 0;  // kMain* bits; kMainHasEncryptVersion follows from encrypt_version
  std::optional<uint8_t> encrypt_version;
};

struct FileHeaderFields {
  uint8_t block_type = qel_format::kFileBlock;
  uint16_t flags = 0;         // split, encrypted, solid and versioned bits
  uint8_t dictionary = 0;     // 0..6: 64 KB << value; 7 for a folder (kDirectoryDictionary)
  uint64_t packed_size = 0;
  uint64_t unpacked_size = 0;
  uint8_t host_os = qel_format::kHostWin32;
  uint32_t data_crc = 0;
  EntryTimes times;           // a sub-block stores only the DOS modification time
  uint8_t unpack_version = qel_format::kDecoderVersionA;
  uint8_t method = qel_format::kMethodStored;
  uint32_t attributes = 0;    // sub-block flags for a sub-block
  EncodedName name;
  std::vector<uint8_t> subblock_data;  // sub-blocks only
  std::optional<std::array<uint8_t, 8>> salt;
};

struct EndBlockFields {
  uint16_t flags = 0;  // kEnd* bits; the optional fields set their own
  std::optional<uint32_t> archive_data_crc;
  std::optional<uint16_t> volume_number;
};

std::vector<uint8_t> BuildMainHeader(const MainHeaderFields& fields);
// Throws for a header the format cannot hold (over 64 KB, sub-block data in a file
// header or beside sizes of 4 GiB and more).
std::vector<uint8_t> BuildFileHeader(const FileHeaderFields& fields);
std::vector<uint8_t> BuildEndBlock(const EndBlockFields& fields);

// A size the header must carry in the high fields: 4 GiB and more, and also exactly
// 0xFFFFFFFF, which without the high fields would read as "size unknown".
bool NeedsLargeSizes(uint64_t packed_size, uint64_t unpacked_size);

}  // namespace pack
