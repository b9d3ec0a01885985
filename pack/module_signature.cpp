// Module signature removal (see module_signature.h). The module file is outside input:
// every header offset is checked against the file's size before it is read.
#include "pack/module_signature.h"

namespace pack {
namespace {

constexpr size_t kNewHeaderOffsetField = 0x3C;  // where the DOS header keeps the PE header's offset
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kOptionalHeaderSizeField = 16;  // inside the COFF header
constexpr size_t kChecksumField = 64;            // inside the optional header
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr size_t kDirectoryCountFieldPe32 = 92;
constexpr size_t kDirectoryCountFieldPe32Plus = 108;
constexpr size_t kSecurityDirectory = 4;  // its "address" is a file offset, not a memory one
constexpr size_t kDirectoryEntrySize = 8;

uint32_t Load(const std::vector<uint8_t>& bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = count; i-- > 0;) value = (value << 8) | bytes[at + i];
  return value;
}

void Clear(std::vector<uint8_t>& bytes, size_t at, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[at + i] = 0;
}

}  // namespace

bool DropModuleSignature(std::vector<uint8_t>& module) {
  const size_t size = module.size();
  if (size < kNewHeaderOffsetField + 4 || module[0] != 'M' || module[1] != 'Z') return false;
  const size_t pe = Load(module, kNewHeaderOffsetField, 4);
  if (pe > size || size - pe < 4 + kCoffHeaderSize + 2) return false;
  if (Load(module, pe, 4) != 0x00004550) return false;  // "PE\0\0"
  const size_t optional = pe + 4 + kCoffHeaderSize;
  const size_t optional_size = Load(module, pe + 4 + kOptionalHeaderSizeField, 2);
  if (size - optional < optional_size) return false;
  const uint16_t magic = static_cast<uint16_t>(Load(module, optional, 2));
  size_t count_field;
  if (magic == kMagicPe32)
    count_field = kDirectoryCountFieldPe32;
  else if (magic == kMagicPe32Plus)
    count_field = kDirectoryCountFieldPe32Plus;
  else
    return false;
  const size_t entry = optional + count_field + 4 + kSecurityDirectory * kDirectoryEntrySize;
  if (entry + kDirectoryEntrySize > optional + optional_size) return false;
  if (Load(module, optional + count_field, 4) <= kSecurityDirectory) return false;
  const uint64_t table = Load(module, entry, 4);
  const uint64_t table_size = Load(module, entry + 4, 4);
  // Only a table behind the headers that ends the file is a signature that can be taken
  // out whole; anything else is left for the system to judge.
  if (table_size == 0 || table < optional + optional_size || table + table_size != size) return false;
  module.resize(static_cast<size_t>(table));
  Clear(module, entry, kDirectoryEntrySize);
  Clear(module, optional + kChecksumField, 4);
  return true;
}

}  // namespace pack
