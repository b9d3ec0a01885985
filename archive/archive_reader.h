// ArchiveReader: a DiskFile that knows the block format. It finds the archive behind any
// stub (such as the module's own executable), reads and checks headers one by one and
// reports every damaged one. Everything read from the file is untrusted.
#pragma once
#include <cstdint>

#include "archive/data_pipeline.h"
#include "archive/header_records.h"
#include "crypt/aes_context.h"
#include "platform/disk_file.h"
#include "platform/dyn_array.h"

struct ReaderSettings;

class ArchiveReader : public DiskFile {
 public:
  // Without settings the reader keeps a default record of its own.
  explicit ArchiveReader(ReaderSettings* settings);
  ~ArchiveReader() override;

  // Opens and locates without tolerance for a damaged main header; reports 120 on failure.
  bool OpenArchive(const char* name, const char16_t* nameW);
  // Locates or ends the run with exit code 2 (a volume that is no archive).
  void RequireArchive(bool enable_broken);
  bool LocateArchive(bool enable_broken);
  // Header size in bytes, or 0 when no further header could be read.
  int32_t ReadNextHeader();
  void SkipToNextBlock();
  int32_t FindBlockOfType(uint8_t type);
  int32_t FindSubBlock(const char* name);

  // The archive comment as narrow text (ANSI or converted from UTF-16).
  bool LoadComment(DynArray<uint8_t>& text);
  int32_t DecodeCommentText(DynArray<uint8_t>& text);
  // Unpacks the current sub-block into a byte buffer or an open output file.
  bool UnpackSubBlock(DynArray<uint8_t>* buffer, DiskFile* output);

  bool EntryIsDirectory() const { return file_header.IsDirectory(); }
  bool EntryIsVolumeLabel() const;
  void MapHostAttributes();
  bool IsOpen() const { return Handle != kInvalidFileHandle; }

  ReaderSettings* settings;
  uint8_t marker_bytes[7] = {};
  uint32_t archive_start = 0;
  int64_t block_start = 0;
  int64_t next_block = 0;
  int64_t data_start = 0;  // first byte of the current block's data area
  uint32_t current_type = 0;
  uint16_t computed_header_crc = 0;
  MainHeader main_header;
  FileHeader file_header;
  FileHeader sub_header;
  EndHeader end_header;
  bool is_solid = false;
  bool has_comment = false;
  bool headers_encrypted = false;
  bool broken_header = false;
  // The current block has no check of its own (neither entry nor main header) and its
  // header CRC does not match: whatever its type says cannot be trusted.
  bool block_damaged = false;
  uint8_t header_salt[8] = {};
  AesContext header_cipher;
  DataPipeline sub_pipeline;

 private:
  bool FindMarker();
  bool ScanForComment();
  bool EndBlockExcused();
  // Wrong password or damage: reported with the archive's name, and the file is closed.
  int32_t RejectEncryptedHeader();
  void ReportCorruptHeader(Exit code);
  ReaderSettings* own_settings = nullptr;
};

// The setup script of a module: its archive comment as a NUL-terminated narrow text the
// caller frees with MemFree, or null (with length 0) when there is none.
char* ReadModuleComment(const char* module_path, uint32_t* length);
