// Byte images of the blocks of the archive format, version 2.9: marker, main header,
// file and sub-block headers, end-of-archive block. Pure functions of their fields, so
// tests can pin every byte and the writer stays deterministic.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pack/entry_name.h"
#include "pack/entry_times.h"
#include "pack/pack_error.h"

namespace pack {

constexpr std::array<uint8_t, 7> kMarker = {'Q', 'e', 'l', '!', 0x1A, 0x07, 0x00};

enum BlockType : uint8_t {
  kMainBlock = 0x73,
  kFileBlock = 0x74,
  kSubBlock = 0x7A,
  kEndBlock = 0x7B,
};

enum MainFlag : uint16_t {
  kMainVolume = 0x0001,
  kMainLocked = 0x0004,
  kMainSolid = 0x0008,
  kMainNewNumbering = 0x0010,
  kMainEncryptedHeaders = 0x0080,
  kMainFirstVolume = 0x0100,
  kMainHasEncryptVersion = 0x0200,
};

// Flags of file and sub-block headers the caller chooses; the rest follow from the fields.
enum EntryFlag : uint16_t {
  kEntrySplitBefore = 0x0001,
  kEntrySplitAfter = 0x0002,
  kEntryEncrypted = 0x0004,
  kEntrySolid = 0x0010,
  kEntryVersion = 0x0800,
};

enum EndFlag : uint16_t {
  kEndNextVolume = 0x0001,
  kEndReservedSpace = 0x0004,
};

// Entries are written as from Windows, so that readers keep their attributes.
enum HostOs : uint8_t {
  kHostWin32 = 2,
};

// Stored; compressed entries use kMethodStored + level (1..5).
enum Method : uint8_t {
  kMethodStored = 0x30,
};

constexpr uint8_t kUnpackVersion = 29;
// Readers of version 36 derive encryption keys without rewriting the hashed password; the
// stream itself is the same, so an archive's version chooses only the key derivation.
constexpr uint8_t kNewestUnpackVersion = 36;
constexpr uint8_t kDirectoryDictionary = 7;
constexpr uint32_t kCommentIsUtf16 = 0x01;  // sub-block flag of "CMT"
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeReadOnly = 0x01;

struct MainHeaderFields {
  uint16_t flags = 0;  // MainFlag bits; kMainHasEncryptVersion follows from encrypt_version
  std::optional<uint8_t> encrypt_version;
};

struct FileHeaderFields {
  uint8_t block_type = kFileBlock;
  uint16_t flags = 0;         // EntryFlag bits
  uint8_t dictionary = 0;     // 0..6: 64 KB << value; kDirectoryDictionary for a folder
  uint64_t packed_size = 0;
  uint64_t unpacked_size = 0;
  uint8_t host_os = kHostWin32;
  uint32_t data_crc = 0;
  EntryTimes times;           // a sub-block stores only the DOS modification time
  uint8_t unpack_version = kUnpackVersion;
  uint8_t method = kMethodStored;
  uint32_t attributes = 0;    // sub-block flags for a sub-block
  EncodedName name;
  std::vector<uint8_t> subblock_data;  // sub-blocks only
  std::optional<std::array<uint8_t, 8>> salt;
};

struct EndBlockFields {
  uint16_t flags = 0;  // EndFlag bits; the optional fields set their own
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
