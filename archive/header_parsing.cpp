// Field-by-field decoding of main, file, sub-block and end headers, name forms and extended
// times. Inputs are untrusted bytes behind a HeaderCursor; every size taken from them is
// clamped here before anyone does arithmetic with it.
#include "archive/header_parsing.h"

#include "archive/wide_name_decoding.h"
#include "platform/strings.h"

using namespace qel_format;

namespace {

// Positions are signed 64-bit; a size whose high word sets the sign bit cannot describe real
// data. It is clamped to the largest position, so it can only run into the end of the file.
constexpr int64_t kLargestPosition = INT64_MAX;

// Example: high 0x80000000 and low 0 exceed INT64_MAX and come back as INT64_MAX.
int64_t FullSize(uint32_t high, uint32_t low) {
  const uint64_t value = (static_cast<uint64_t>(high) << 32) | low;
  return value > static_cast<uint64_t>(kLargestPosition) ? kLargestPosition : static_cast<int64_t>(value);
}

// In DBCS mode the narrow name is walked by character, so a second byte that equals '/' is stepped
// over instead of being tested.
void UnifySeparators(char* narrow, char16_t* wide) {
  for (char* p = narrow; *p != 0; p = DbcsTable.DbcsMode ? NextCharPtr(p) : p + 1)
    if (*p == '/') *p = '\\';
  for (char16_t* w = wide; *w != 0; w++)
    if (*w == u'/') *w = u'\\';
}

// work holds taken bytes of the name field and zeros after them. A narrow length equal to
// name_size means the field has no zero byte and is all UTF-8. Otherwise the narrow name ends at
// the first zero and an encoded wide name follows it. Example: name_size 12 with "abc", a zero,
// then 8 bytes: narrow_length 3, encoded_size 8, starting at work + 4.
void DecodeEntryNames(const uint8_t (&work)[kNameWorkSize], uint32_t taken, FileHeader& entry) {
  const char* text = reinterpret_cast<const char*>(work);
  entry.name_w[0] = 0;
  if (!entry.Has(kUnicodeName)) {
    StrCopyBounded(entry.name, text, kNameUnits);
    return;
  }
  const uint32_t narrow_length = static_cast<uint32_t>(StrLen(text));
  if (narrow_length == entry.name_size) {
    DecodeUtf8Name(work, taken, entry.name_w);
    // The narrow form of a UTF-8 name is made to look like a stored OEM name.
    WideToAnsi(entry.name_w, entry.name, kNameUnits);
    AnsiToOem(entry.name, entry.name);
  } else {
    StrCopyBounded(entry.name, text, kNameUnits);
    // The encoded part is whatever of the field was taken after the narrow name's zero.
    const uint32_t encoded_size = taken > narrow_length ? taken - narrow_length - 1 : 0;
    DecodeEncodedWideName(work + narrow_length + 1, encoded_size, work, entry.name_w);
  }
  // A wide name that decodes to nothing clears the flag, so the entry counts as narrow-only from
  // here on.
  if (entry.name_w[0] == 0) entry.block_flags &= static_cast<uint16_t>(~kUnicodeName);
}

// Entries with unpack version below 20 that carry the directory attribute get
// kDirectoryDictionary. For host_os 6 and up, attributes shrink to directory or archive alone.
void ApplyFirstHostRules(FileHeader& entry) {
  if (entry.unpack_version < 20 && (entry.attributes & kAttrDirectory))
    entry.block_flags |= kDirectoryDictionary;
  if (entry.host_os >= 6) entry.attributes = entry.IsDirectory() ? kAttrDirectory : kAttrArchive;
  UnifySeparators(entry.name, entry.name_w);
}

}  // namespace

// The prefix is seven little-endian bytes: CRC-16, type, flags, header size. A short read leaves
// the missing fields 0.
BlockPrefix ParsePrefix(HeaderCursor& cursor) {
  BlockPrefix prefix;
  prefix.header_crc = cursor.GetU16();
  prefix.block_type = cursor.GetU8();
  prefix.block_flags = cursor.GetU16();
  prefix.header_size = cursor.GetU16();
  return prefix;
}

void ParseMainBody(HeaderCursor& cursor, const BlockPrefix& prefix, MainHeader& main) {
  static_cast<BlockPrefix&>(main) = prefix;
  main.reserved_word = cursor.GetU16();
  main.reserved_dword = cursor.GetU32();
  // Without its flag, encrypt_version is 0.
  main.encrypt_version = main.Has(kMainHasEncryptVersion) ? cursor.GetU8() : 0;
}

// Four 4-bit groups sit in the flags word, the highest for times[0]. Bit 8 marks a time as
// present. Every time but the first then reads a DOS time. Bit 4 adds a second, and the low two
// bits count the remainder bytes.
void ParseExtTime(HeaderCursor& cursor, TimeRecord* const (&times)[4]) {
  const uint16_t flags = cursor.GetU16();
  for (int i = 0; i < 4; i++) {
    const unsigned group = (flags >> (12 - 4 * i)) & 0xF;
    if ((group & 8) == 0) continue;
    TimeRecord& time = *times[i];
    if (i != 0) FromDosTime(time, cursor.GetU32());
    if (group & 4) time.Second++;
    const unsigned count = group & 3;
    uint32_t remainder = 0;
    // The bytes fill the top of a 24-bit remainder. Example: count 1 puts its byte at shift 16;
    // count 2 puts its bytes at 8 and 16.
    for (unsigned j = 0; j < count; j++) remainder |= static_cast<uint32_t>(cursor.GetU8()) << (8 * (j + 3 - count));
    time.Remainder = static_cast<int32_t>(remainder);
  }
}

// The same body serves file entries and sub-blocks. Extended times always land in times_owner,
// even when a sub-block is parsed.
void ParseEntryBody(HeaderCursor& cursor, const BlockPrefix& prefix, FileHeader& entry,
                    FileHeader& times_owner) {
  static_cast<BlockPrefix&>(entry) = prefix;
  const bool file_entry = prefix.block_type == kFileBlock;
  entry.packed_size = cursor.GetU32();
  entry.unpacked_size = cursor.GetU32();
  entry.host_os = cursor.GetU8();
  entry.data_crc = cursor.GetU32();
  entry.dos_time = cursor.GetU32();
  entry.unpack_version = cursor.GetU8();
  entry.method = cursor.GetU8();
  entry.name_size = cursor.GetU16();
  entry.attributes = cursor.GetU32();
  if (entry.Has(kLarge)) {
    entry.packed_size_high = cursor.GetU32();
    entry.unpacked_size_high = cursor.GetU32();
  } else {
    entry.packed_size_high = 0;
    entry.unpacked_size_high = 0;
    // Without kLarge, a low unpacked size equal to kUnknownSizeLow becomes unknown: high
    // kUnknownSizeHigh, low 0.
    if (entry.unpacked_size == kUnknownSizeLow) {
      entry.unpacked_size = 0;
      entry.unpacked_size_high = kUnknownSizeHigh;
    }
  }

  uint8_t work[kNameWorkSize] = {};
  // The cap keeps at least one zero at the end of work, so the name text is always terminated.
  const uint32_t taken = entry.name_size < kNameWorkSize - 1 ? entry.name_size : kNameWorkSize - 1;
  cursor.GetBytes(work, taken);
  if (file_entry) {
    DecodeEntryNames(work, taken, entry);
  } else {
    StrCopyBounded(entry.name, reinterpret_cast<const char*>(work), kNameUnits);
    entry.name_w[0] = 0;
  }

  entry.subblock_data.Reset();
  if (!file_entry) {
    // Fixed part counted as 32 bytes even with `large`: the writers size it the same way.
    const int32_t count = prefix.header_size - kFileFixedSize - entry.name_size - (entry.Has(kHasSalt) ? kSaltSize : 0);
    if (count > 0) {
      entry.subblock_data.Resize(count);
      cursor.GetBytes(entry.subblock_data.Items, static_cast<uint32_t>(count));
    }
  }
  if (entry.Has(kHasSalt)) cursor.GetBytes(entry.salt, kSaltSize);

  FromDosTime(entry.mod_time, entry.dos_time);
  // With extended times, all four times are reset, modification from the DOS time, before
  // ParseExtTime overrides them. Without, only file entries clear their three other times.
  if (entry.Has(kHasExtTime)) {
    FromDosTime(times_owner.mod_time, entry.dos_time);
    ClearTime(times_owner.create_time);
    ClearTime(times_owner.access_time);
    ClearTime(times_owner.archive_time);
    TimeRecord* const times[4] = {&times_owner.mod_time, &times_owner.create_time,
                                  &times_owner.access_time, &times_owner.archive_time};
    ParseExtTime(cursor, times);
  } else if (file_entry) {
    ClearTime(entry.create_time);
    ClearTime(entry.access_time);
    ClearTime(entry.archive_time);
  }

  entry.full_packed_size = FullSize(entry.packed_size_high, entry.packed_size);
  entry.full_unpacked_size = FullSize(entry.unpacked_size_high, entry.unpacked_size);
  if (file_entry) ApplyFirstHostRules(entry);
}

void ParseEndBody(HeaderCursor& cursor, const BlockPrefix& prefix, EndHeader& end) {
  static_cast<BlockPrefix&>(end) = prefix;
  // Each optional field is read only under its flag and is 0 otherwise.
  end.archive_data_crc = end.Has(kEndHasDataCrc) ? cursor.GetU32() : 0;
  end.volume_number = end.Has(kEndHasVolumeNumber) ? cursor.GetU16() : 0;
}

uint32_t ParseGenericDataSize(HeaderCursor& cursor, const BlockPrefix& prefix) {
  // The caller adds this size to next_block to skip the block's data.
  return (prefix.block_flags & kHasDataSize) ? cursor.GetU32() : 0;
}

void MapHostAttributes(FileHeader& entry) {
  // This rule applies from host_os 3 upward, lower than the threshold of 6 used when parsing.
  if (entry.host_os >= 3) entry.attributes = entry.IsDirectory() ? kAttrDirectory : kAttrArchive;
}
