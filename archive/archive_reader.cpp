// Locating the archive and walking its headers. The file is untrusted: the marker may sit
// anywhere in the first 512 KB, every header size and position is checked before use, and
// each damaged header is reported with its message and exit code.
#include <new>

#include "archive/archive_reader.h"

#include "archive/header_buffer.h"
#include "archive/header_parsing.h"
#include "archive/password_request.h"
#include "archive/reader_settings.h"
#include "archive/report_message.h"
#include "crypt/key_derivation.h"
#include "format/archive_format.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "shell/error_state.h"
#include "shell/messages.h"
#include "shell/ui_host.h"

using namespace qel_format;

namespace {

// The marker must begin within this window (offsets 7 to 0x7FFF6); the search reads it in
// one go and never looks at bytes it did not read.
constexpr uint32_t kSearchWindow = 0x80000;
constexpr uint32_t kSearchSpare = 16;  // the window end no marker may start in
// FindBlockOfType keeps the window responsive on long walks.
constexpr uint32_t kBreakCheckInterval = 128;

int64_t AddPosition(int64_t position, int64_t size) {
  return size > INT64_MAX - position ? INT64_MAX : position + size;
}

}  // namespace

ArchiveReader::ArchiveReader(ReaderSettings* given_settings) : settings(given_settings) {
  if (settings == nullptr) {
    own_settings = new (MemAllocOrFatal(sizeof(ReaderSettings))) ReaderSettings();
    settings = own_settings;
  }
  main_header.block_type = kMainBlock;
  main_header.header_size = kMainHeaderSize;
  ShareWrite = settings->ShareWrite;
}

ArchiveReader::~ArchiveReader() {
  file_header.subblock_data.Reset();
  sub_header.subblock_data.Reset();
  if (own_settings != nullptr) {
    own_settings->~ReaderSettings();
    MemFree(own_settings);
  }
}

bool ArchiveReader::OpenArchive(const char* name, const char16_t* nameW) {
  if (!OpenOrReport(name, nameW)) return false;
  if (LocateArchive(false)) return true;
  ReportMessage(MsgUnknownFormat);
  CloseFile();
  return false;
}

void ArchiveReader::RequireArchive(bool enable_broken) {
  if (LocateArchive(enable_broken)) return;
  ReportMessage(MsgUnknownFormat);
  FatalExit(Exit::Fatal);
}

bool ArchiveReader::FindMarker() {
  archive_start = 0;
  if (MarkerAt(marker_bytes)) return true;
  uint8_t* window = static_cast<uint8_t*>(MemAlloc(kSearchWindow));
  if (window == nullptr) ReportMemoryError();
  const int64_t window_start = Position();
  // Start positions cover the first 0x80000 - 16 bytes of the window; the marker's tail may
  // reach 6 bytes further, so those are read too and a marker is only taken when all of it
  // was read. That makes offsets 7 to 0x7FFF6 exactly the reach of the search.
  const int32_t starts = static_cast<int32_t>(kSearchWindow - kSearchSpare);
  const int32_t read = ReadBlock(window, static_cast<uint32_t>(starts + kMarkerSize - 1));
  bool found = false;
  for (int32_t i = 0; i < starts && i + kMarkerSize <= read; i++) {
    if (MarkerAt(window + i)) {
      archive_start = static_cast<uint32_t>(window_start + i);
      SeekTo(archive_start, FromStart);
      ReadBlock(marker_bytes, kMarkerSize);
      found = true;
      break;
    }
  }
  MemFree(window);
  return found;
}

bool ArchiveReader::LocateArchive(bool enable_broken) {
  headers_encrypted = false;
  if (ReadBlock(marker_bytes, kMarkerSize) < kMarkerSize) return false;
  if (!FindMarker()) return false;

  if (ReadNextHeader() == 0) return false;
  SkipToNextBlock();
  if (computed_header_crc != main_header.header_crc) {
    ReportMessage(MsgArchiveHeaderCorrupt);
    if (!enable_broken) return false;
  }
  is_solid = main_header.Has(kMainSolid);
  has_comment = main_header.Has(kMainOldComment);
  headers_encrypted = main_header.Has(kMainEncryptedHeaders);
  if (main_header.encrypt_version > kMaxEncryptVersion) {
    SetExitCode(Exit::Warning);
    return false;
  }
  return ScanForComment();
}

// A "CMT" sub-block among the sub-blocks right after the main header marks a comment.
bool ArchiveReader::ScanForComment() {
  SavedFilePos saved(*this);
  const int64_t saved_block_start = block_start;
  const int64_t saved_next_block = next_block;
  while (ReadNextHeader() != 0 && current_type == kSubBlock) {
    if (StrCompare(sub_header.name, "CMT") == 0) has_comment = true;
    SkipToNextBlock();
  }
  block_start = saved_block_start;
  next_block = saved_next_block;
  return true;
}

void ArchiveReader::ReportCorruptHeader(Exit code) {
  broken_header = true;
  SetExitCode(code);
  ReportError(GetMessage(MsgFileHeaderCorrupt), "???");
}

int32_t ArchiveReader::RejectEncryptedHeader() {
  ReportError(GetMessage(MsgEncryptedCrcFailed), Name);
  CloseFile();
  broken_header = true;
  SetExitCode(Exit::CrcFailed);
  return 0;
}

bool ArchiveReader::EndBlockExcused() {
  if (current_type != kEndBlock || !end_header.Has(kEndReservedSpace)) return false;
  SavedFilePos saved(*this);
  SeekTo(Length() - 7, FromStart);
  for (int i = 0; i < 7; i++)
    if (ReadOneByte() != 0) return false;
  return true;
}

int32_t ArchiveReader::ReadNextHeader() {
  block_start = Position();
  block_damaged = false;
  const bool decrypt = headers_encrypted && block_start >= static_cast<int64_t>(archive_start) + kFirstBlockOffset;
  if (decrypt) {
    if (ReadBlock(header_salt, kSaltSize) < kSaltSize) return 0;
    if (settings->Password[0] == 0 && !RequestPassword(settings->Password, sizeof settings->Password, Name)) {
      CloseFile();
      FatalExit(Exit::UserBreak);
      return 0;
    }
    DeriveKeys(header_cipher, settings->Password, header_salt, main_header.encrypt_version >= 36, false, false);
  }
  HeaderBuffer header(*this, decrypt ? &header_cipher : nullptr);
  header.Fill(kPrefixSize);
  if (header.filled == 0) {
    const int64_t length = Length();
    if (block_start > length || next_block > length) {
      SetExitCode(Exit::Warning);
      ReportMessage(MsgUnexpectedEnd);
    }
    return 0;
  }
  BlockPrefix prefix;
  {
    HeaderCursor cursor(header.Bytes(), header.filled);
    prefix = ParsePrefix(cursor);
  }
  if (prefix.header_size < kPrefixSize) {
    ReportCorruptHeader(Exit::CrcFailed);
    return 0;
  }
  const bool short_form = prefix.block_type == kOldCommentBlock ||
                          (prefix.block_type == kMainBlock && (prefix.block_flags & kMainOldComment));
  const uint32_t wanted = short_form ? kMainHeaderSize : prefix.header_size;
  header.Fill(wanted - kPrefixSize);
  // A header cut off by the end of the file is not all there: nothing in it can be used.
  // Behind a cipher the size itself may be garbage from a wrong password, so it is the
  // encrypted-header failure that is reported then.
  if (header.filled < wanted) {
    if (decrypt) return RejectEncryptedHeader();
    broken_header = true;
    SetExitCode(Exit::Warning);
    ReportMessage(MsgUnexpectedEnd);
    return 0;
  }
  next_block = block_start + prefix.header_size;
  data_start = next_block;

  HeaderCursor cursor(header.Bytes(), header.filled);
  cursor.Skip(kPrefixSize);
  switch (prefix.block_type) {
    case kMainBlock:
      ParseMainBody(cursor, prefix, main_header);
      break;
    case kFileBlock:
    case kSubBlock: {
      FileHeader& entry = prefix.block_type == kFileBlock ? file_header : sub_header;
      ParseEntryBody(cursor, prefix, entry, file_header);
      next_block = AddPosition(next_block, entry.full_packed_size);
      const uint32_t crc_end = entry.Has(kOldFileComment) ? cursor.ProcessedBytes() : header.filled;
      if (static_cast<uint16_t>(~header.HeaderCrc(crc_end)) != entry.header_crc) {
        if (prefix.block_type == kSubBlock) {
          const size_t length = StrLen(entry.name);
          StrCopyBounded(entry.name + length, "- ???", sizeof entry.name - length);
        }
        broken_header = true;
        SetExitCode(Exit::Warning);
        ReportError(GetMessage(MsgFileHeaderCorrupt), OemToAnsiShared(entry.name));
      }
      break;
    }
    case kEndBlock:
      ParseEndBody(cursor, prefix, end_header);
      break;
    default:
      next_block = AddPosition(next_block, ParseGenericDataSize(cursor, prefix));
      break;
  }
  computed_header_crc = static_cast<uint16_t>(~header.HeaderCrc(header.filled));
  current_type = prefix.block_type;
  // Entries check their CRC above and the main header is checked by LocateArchive. A block
  // of any other type is skipped or ends the walk, so one flipped bit in a file header's
  // type would lose that entry, or every entry after it, without a word: its CRC must match.
  const bool checked_elsewhere =
      prefix.block_type == kMainBlock || prefix.block_type == kFileBlock || prefix.block_type == kSubBlock;
  block_damaged = !decrypt && !checked_elsewhere && computed_header_crc != prefix.header_crc;
  if (block_damaged) ReportCorruptHeader(Exit::Warning);

  if (decrypt) {
    next_block = AddPosition(next_block, header.Padding() + kSaltSize);
    data_start += header.Padding() + kSaltSize;
    if (computed_header_crc != prefix.header_crc && !EndBlockExcused()) return RejectEncryptedHeader();
  }
  if (next_block <= block_start) {
    ReportCorruptHeader(Exit::CrcFailed);
    return 0;
  }
  return static_cast<int32_t>(header.filled);
}

void ArchiveReader::SkipToNextBlock() {
  // A damaged size may point far beyond the file; the next read there finds the end
  // (and reports it), without asking the system for an absurd position.
  const int64_t length = Length();
  SeekTo(next_block < length ? next_block : length, FromStart);
}

int32_t ArchiveReader::FindBlockOfType(uint8_t type) {
  uint32_t headers_read = 0;
  for (;;) {
    const int32_t size = ReadNextHeader();
    if (size == 0) return 0;
    if (type != kEndBlock && current_type == kEndBlock) return 0;
    if (++headers_read % kBreakCheckInterval == 0) CheckForBreak();
    if (current_type == type) return size;
    SkipToNextBlock();
  }
}

int32_t ArchiveReader::FindSubBlock(const char* name) {
  for (;;) {
    const int32_t size = ReadNextHeader();
    if (size == 0 || current_type == kEndBlock) return 0;
    if (current_type == kSubBlock && StrCompare(sub_header.name, name) == 0) return size;
    SkipToNextBlock();
  }
}

bool ArchiveReader::EntryIsVolumeLabel() const {
  return file_header.host_os <= 2 && (file_header.attributes & kAttrVolumeLabel) != 0;
}

void ArchiveReader::MapHostAttributes() { ::MapHostAttributes(file_header); }
