// In-memory records of the headers the reader keeps: main header, file or sub-block header,
// end-of-archive block. Plain data filled by header_parsing.cpp; sizes and names here are
// already bounded (names to 1023 units plus terminator), everything else is as read.
#pragma once
#include <cstdint>

#include "format/archive_format.h"
#include "platform/dyn_array.h"
#include "platform/time_record.h"

struct BlockPrefix {
  uint16_t header_crc = 0;
  uint8_t block_type = 0;
  uint16_t block_flags = 0;
  uint16_t header_size = 0;
};

struct MainHeader : BlockPrefix {
  uint16_t reserved_word = 0;
  uint32_t reserved_dword = 0;
  uint8_t encrypt_version = 0;
  bool Has(uint16_t flag) const { return (block_flags & flag) != 0; }
};

struct FileHeader : BlockPrefix {
  uint32_t packed_size = 0;
  uint32_t unpacked_size = 0;
  uint8_t host_os = 0;
  uint32_t data_crc = 0;
  uint32_t dos_time = 0;
  uint8_t unpack_version = 0;
  uint8_t method = 0;
  uint16_t name_size = 0;
  uint32_t attributes = 0;  // sub-blocks: sub-block flags
  uint32_t packed_size_high = 0;
  uint32_t unpacked_size_high = 0;
  int64_t full_packed_size = 0;
  int64_t full_unpacked_size = 0;
  char name[qel_format::kNameUnits] = {};
  char16_t name_w[qel_format::kNameUnits] = {};
  DynArray<uint8_t> subblock_data;
  uint8_t salt[qel_format::kSaltSize] = {};
  TimeRecord mod_time;
  TimeRecord create_time;
  TimeRecord access_time;
  TimeRecord archive_time;

  bool Has(uint16_t flag) const { return (block_flags & flag) != 0; }
  // Set by the unknown-size rule (no `large` flag, low size 0xFFFFFFFF).
  bool UnknownSize() const { return !Has(qel_format::kLarge) && unpacked_size_high == qel_format::kUnknownSizeHigh; }
  bool IsDirectory() const {
    return (block_flags & qel_format::kDictionaryMask) == qel_format::kDirectoryDictionary;
  }
};

struct EndHeader : BlockPrefix {
  uint32_t archive_data_crc = 0;
  uint16_t volume_number = 0;
  bool Has(uint16_t flag) const { return (block_flags & flag) != 0; }
};
