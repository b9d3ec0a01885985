// Constants of the block format (version 2.9): the marker, block types, flag bits and fixed
// sizes. Pure data; the reader and the writer both take their numbers here.
#pragma once
#include <cstdint>

namespace qel_format {

inline constexpr int kMarkerSize = 7;

// The marker is "Qel!" 0x1A 0x07 0x00. It is never kept as one 7-byte constant: the module
// searches its own file for it, and a whole copy in the module's image would be found first.
inline constexpr uint8_t kMarkerHead[2] = {'Q', 'e'};
inline constexpr uint8_t kMarkerTail[5] = {'l', '!', 0x1A, 0x07, 0x00};
inline bool MarkerAt(const uint8_t* p) {
  if (p[0] != kMarkerHead[0] || p[1] != kMarkerHead[1]) return false;
  for (int i = 0; i < 5; i++)
    if (p[2 + i] != kMarkerTail[i]) return false;
  return true;
}
inline constexpr int kPrefixSize = 7;        // header_crc, block_type, block_flags, header_size
inline constexpr int kMainHeaderSize = 13;   // fixed part of the main header
inline constexpr int kFirstBlockOffset = kMarkerSize + kMainHeaderSize;  // also the encryption boundary
inline constexpr int kFileFixedSize = 32;    // fixed part of file and sub-block headers
inline constexpr int kSaltSize = 8;
inline constexpr int kMaxEncryptVersion = 36;

enum BlockType : uint8_t {
  kMarkerBlock = 0x72,
  kMainBlock = 0x73,
  kFileBlock = 0x74,
  kOldCommentBlock = 0x75,
  kOldAuthBlock = 0x76,
  kOldAuthBlock2 = 0x79,
  kSubBlock = 0x7A,
  kEndBlock = 0x7B,
};

// Flag 0x8000 on generic blocks: a u32 data size follows the prefix.
inline constexpr uint16_t kHasDataSize = 0x8000;

// Main header flags.
inline constexpr uint16_t kMainVolume = 0x0001;
inline constexpr uint16_t kMainOldComment = 0x0002;
inline constexpr uint16_t kMainLocked = 0x0004;
inline constexpr uint16_t kMainSolid = 0x0008;
inline constexpr uint16_t kMainNewNumbering = 0x0010;
inline constexpr uint16_t kMainRecovery = 0x0040;
inline constexpr uint16_t kMainEncryptedHeaders = 0x0080;
inline constexpr uint16_t kMainFirstVolume = 0x0100;
inline constexpr uint16_t kMainHasEncryptVersion = 0x0200;

// File and sub-block header flags.
inline constexpr uint16_t kSplitBefore = 0x0001;
inline constexpr uint16_t kSplitAfter = 0x0002;
inline constexpr uint16_t kEncrypted = 0x0004;
inline constexpr uint16_t kOldFileComment = 0x0008;
inline constexpr uint16_t kSolidEntry = 0x0010;
inline constexpr uint16_t kDictionaryMask = 0x00E0;
inline constexpr int kDictionaryShift = 5;                // field 0..6: 64 KB << field
inline constexpr uint16_t kDirectoryDictionary = 0x00E0;  // dictionary field 7
inline constexpr uint16_t kLarge = 0x0100;
inline constexpr uint16_t kUnicodeName = 0x0200;
inline constexpr uint16_t kHasSalt = 0x0400;
inline constexpr uint16_t kVersionedEntry = 0x0800;
inline constexpr uint16_t kHasExtTime = 0x1000;

// End-of-archive flags.
inline constexpr uint16_t kEndNextVolume = 0x0001;
inline constexpr uint16_t kEndHasDataCrc = 0x0002;
inline constexpr uint16_t kEndReservedSpace = 0x0004;
inline constexpr uint16_t kEndHasVolumeNumber = 0x0008;

// Sub-block flags (kept in `attributes`).
inline constexpr uint32_t kSubBlockUnicodeText = 0x01;

// Methods and decoder versions.
inline constexpr uint8_t kMethodStored = 0x30;
inline constexpr uint8_t kMethodBest = 0x35;
inline constexpr uint8_t kDecoderVersionA = 29;
inline constexpr uint8_t kDecoderVersionB = 36;

// Names.
inline constexpr int kNameUnits = 1024;      // narrow bytes or wide units, terminator included
inline constexpr int kNameWorkSize = 4096;   // at most 4095 name bytes are taken from a header
inline constexpr int kUtf8NameUnits = 1022;  // UTF-8 names decode into at most this many units

// Entries are written as from Windows, so that readers keep their attributes.
inline constexpr uint8_t kHostWin32 = 2;

// Attributes the format uses.
inline constexpr uint32_t kAttrReadOnly = 0x01;
inline constexpr uint32_t kAttrVolumeLabel = 0x08;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;

// Unknown unpacked size: low part 0, high part 0x7FFFFFFF.
inline constexpr uint32_t kUnknownSizeLow = 0xFFFFFFFFu;
inline constexpr uint32_t kUnknownSizeHigh = 0x7FFFFFFFu;

}  // namespace qel_format
