// DataPipeline: the one path between an entry's packed data and its output. It reads packed
// bytes from the archive (never past the entry's packed size, switching volumes for split
// entries), decrypts them, and passes unpacked bytes to a file, a memory target or nowhere,
// keeping the CRC-32 the caller compares with the header. Decoders see it as a PackedIo.
#pragma once
#include <cstddef>
#include <cstdint>

#include "crypt/aes_context.h"
#include "unpack/packed_io.h"

class ArchiveReader;
class DiskFile;
struct FileHeader;

class DataPipeline final : public PackedIo {
 public:
  DataPipeline() { ResetPipeline(); }
  ~DataPipeline();
  DataPipeline(const DataPipeline&) = delete;
  DataPipeline& operator=(const DataPipeline&) = delete;

  void ResetPipeline();
  // Each given end replaces the current one; a null leaves it as it was.
  void AttachFiles(ArchiveReader* new_source, DiskFile* new_destination);
  // version 0 (or an empty password) switches decryption off. Versions below 29 have no
  // cipher here: their data stays as read and fails its CRC check.
  void SetDecryption(int version, const char* password, const uint8_t* salt, bool keep_input);
  void TargetMemory(uint8_t* buffer, uint32_t size);

  // Encrypted reads decrypt whole 16-byte blocks: the buffer needs room for count rounded up.
  int ReadPacked(uint8_t* buffer, int count) override;
  void WriteUnpacked(const uint8_t* buffer, size_t count) override;

  bool to_memory = false;
  uint32_t memory_left = 0;
  uint8_t* memory_ptr = nullptr;
  int64_t packed_left = 0;
  bool show_progress = true;
  bool test_only = false;
  bool skip_crc = false;
  ArchiveReader* source = nullptr;
  DiskFile* destination = nullptr;
  const FileHeader* sub_header = nullptr;  // governs the packed CRC; null: the file entry
  AesContext decryptor;
  bool continues_in_next_volume = false;
  bool volume_missing = false;
  int64_t archive_size = 0;
  int64_t packed_read = 0;
  int64_t unpacked_written = 0;
  uint32_t unpacked_crc = 0xFFFFFFFFu;
  uint32_t packed_crc = 0xFFFFFFFFu;
  int decryption = 0;
};

// Copies a stored entry in 64 KB chunks; a negative expected size (unknown) never shrinks.
void CopyStoredData(DataPipeline& pipeline, int64_t expected_size);
