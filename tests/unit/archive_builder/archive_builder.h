// Test-only byte builder for archives, written from the block format alone so the reader is
// checked against an independent writer. Header CRCs use a bitwise CRC-32 of its own.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testarc {

using Bytes = std::vector<uint8_t>;

inline uint32_t BitwiseCrc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}
inline uint32_t BitwiseCrc32(const Bytes& data) { return BitwiseCrc32(data.data(), data.size()); }
inline uint32_t BitwiseCrc32(const std::string& data) {
  return BitwiseCrc32(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

inline void Put8(Bytes& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
inline void Put16(Bytes& out, uint32_t v) { Put8(out, v); Put8(out, v >> 8); }
inline void Put32(Bytes& out, uint32_t v) { Put16(out, v); Put16(out, v >> 16); }
inline void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
inline void Append(Bytes& out, const std::string& more) { out.insert(out.end(), more.begin(), more.end()); }
inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline const Bytes kMarkerBytes = {'Q', 'e', 'l', '!', 0x1A, 0x07, 0x00};

// One header: prefix + body, CRC filled in unless the caller forces a value. The CRC covers
// `crc_extent` bytes from offset 2 (the whole header when 0).
struct BlockSpec {
  uint8_t type = 0;
  uint16_t flags = 0;
  Bytes body;
  Bytes data;                     // data area that follows the header
  int header_size_override = -1;  // written as header_size instead of 7 + body.size()
  int crc_override = -1;          // written as header_crc instead of the computed value
  size_t crc_extent = 0;
};

inline Bytes BuildBlock(const BlockSpec& layout) {
  Bytes header;
  Put16(header, 0);
  Put8(header, layout.type);
  Put16(header, layout.flags);
  Put16(header, layout.header_size_override >= 0 ? static_cast<uint32_t>(layout.header_size_override)
                                               : static_cast<uint32_t>(7 + layout.body.size()));
  Append(header, layout.body);
  size_t extent = layout.crc_extent ? layout.crc_extent : header.size();
  uint32_t crc = layout.crc_override >= 0 ? static_cast<uint32_t>(layout.crc_override)
                                        : BitwiseCrc32(header.data() + 2, extent - 2) & 0xFFFF;
  header[0] = static_cast<uint8_t>(crc);
  header[1] = static_cast<uint8_t>(crc >> 8);
  Append(header, layout.data);
  return header;
}

inline Bytes MainHeader(uint16_t flags = 0, int crc_override = -1) {
  BlockSpec layout;
  layout.type = 0x73;
  layout.flags = flags;
  Put16(layout.body, 0);
  Put32(layout.body, 0);
  layout.crc_override = crc_override;
  return BuildBlock(layout);
}

// A file or sub-block header described field by field.
struct Entry {
  uint8_t type = 0x74;
  uint16_t flags = 0x8000;
  std::string name = "file.txt";
  Bytes name_bytes;               // used instead of `name` when not empty
  Bytes data;                     // packed data area
  uint32_t unpacked_size = 0xFFFFFFFE;  // 0xFFFFFFFE: use data.size()
  uint32_t packed_size = 0xFFFFFFFE;    // 0xFFFFFFFE: use data.size()
  uint32_t packed_high = 0, unpacked_high = 0;  // written when flags has 0x0100
  uint8_t host_os = 2;
  uint32_t data_crc = 0;          // 0 with `crc_of_data`: the CRC of `data`
  bool crc_of_data = true;
  uint32_t dos_time = 0x3A210000;  // 2009-01-01 00:00:00
  uint8_t unpack_version = 29;
  uint8_t method = 0x30;
  uint32_t attributes = 0x20;
  Bytes subblock_data;
  Bytes salt;                     // written when flags has 0x0400
  Bytes ext_time;                 // written when flags has 0x1000
  Bytes trailer;                  // extra header bytes after every field
  int header_size_override = -1;
  int crc_override = -1;
  bool crc_over_parsed_only = false;  // old_file_comment rule: CRC stops before `trailer`
};

inline Bytes BuildEntry(const Entry& entry) {
  BlockSpec layout;
  layout.type = entry.type;
  layout.flags = entry.flags;
  const Bytes name = entry.name_bytes.empty() ? ToBytes(entry.name) : entry.name_bytes;
  Bytes& b = layout.body;
  Put32(b, entry.packed_size == 0xFFFFFFFE ? static_cast<uint32_t>(entry.data.size()) : entry.packed_size);
  Put32(b, entry.unpacked_size == 0xFFFFFFFE ? static_cast<uint32_t>(entry.data.size())
                                             : entry.unpacked_size);
  Put8(b, entry.host_os);
  Put32(b, entry.crc_of_data && entry.data_crc == 0 ? BitwiseCrc32(entry.data) : entry.data_crc);
  Put32(b, entry.dos_time);
  Put8(b, entry.unpack_version);
  Put8(b, entry.method);
  Put16(b, static_cast<uint32_t>(name.size()));
  Put32(b, entry.attributes);
  if (entry.flags & 0x0100) {
    Put32(b, entry.packed_high);
    Put32(b, entry.unpacked_high);
  }
  Append(b, name);
  Append(b, entry.subblock_data);
  if (entry.flags & 0x0400) Append(b, entry.salt);
  if (entry.flags & 0x1000) Append(b, entry.ext_time);
  if (entry.crc_over_parsed_only) layout.crc_extent = 7 + b.size();
  Append(b, entry.trailer);
  layout.data = entry.data;
  layout.header_size_override = entry.header_size_override;
  layout.crc_override = entry.crc_override;
  return BuildBlock(layout);
}

inline Entry SubBlock(const std::string& name, const Bytes& data) {
  Entry entry;
  entry.type = 0x7A;
  entry.name = name;
  entry.data = data;
  return entry;
}

inline Bytes EndBlock(uint16_t flags = 0x4000, uint32_t data_crc = 0, uint16_t volume = 0) {
  BlockSpec layout;
  layout.type = 0x7B;
  layout.flags = flags;
  if (flags & 0x0002) Put32(layout.body, data_crc);
  if (flags & 0x0008) Put16(layout.body, volume);
  return BuildBlock(layout);
}

// Marker + main header + blocks, optionally behind a stub (an executable in front).
inline Bytes Archive(std::initializer_list<Bytes> blocks, uint16_t main_flags = 0, const Bytes& stub = {}) {
  Bytes out = stub;
  Append(out, kMarkerBytes);
  Append(out, MainHeader(main_flags));
  for (const Bytes& block : blocks) Append(out, block);
  return out;
}

}  // namespace testarc
