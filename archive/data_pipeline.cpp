// DataPipeline transfers: packed reads bounded by packed_left, decryption, unpacked writes
// with their CRC, and the stored-data copy. The archive's sizes are trusted only as limits.
#include "archive/data_pipeline.h"

#include "archive/archive_reader.h"
#include "archive/volume_switch.h"
#include "crypt/key_derivation.h"
#include "platform/dyn_array.h"
#include "platform/strings.h"
#include "shell/error_state.h"
#include "shell/ui_host.h"
#include "unpack/crc32.h"

namespace {

constexpr int kAesBlock = 16;
constexpr int32_t kStoredChunk = 0x10000;  // stored data moves in 64 KB steps

// Splits a 64-bit value into the 32-bit halves the progress report takes; going through uint64_t
// keeps the bit pattern of a negative value.
uint32_t Low(int64_t value) { return static_cast<uint32_t>(static_cast<uint64_t>(value)); }
uint32_t High(int64_t value) { return static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32); }

}  // namespace

DataPipeline::~DataPipeline() = default;

// Both CRC registers restart at all ones, the usual CRC-32 start value, so a reused pipeline
// carries nothing over from a previous entry.
void DataPipeline::ResetPipeline() {
  to_memory = false;
  memory_left = 0;
  memory_ptr = nullptr;
  packed_left = 0;
  show_progress = true;
  test_only = false;
  skip_crc = false;
  source = nullptr;
  destination = nullptr;
  sub_header = nullptr;
  continues_in_next_volume = false;
  volume_missing = false;
  archive_size = 0;
  packed_read = 0;
  unpacked_written = 0;
  unpacked_crc = 0xFFFFFFFFu;
  packed_crc = 0xFFFFFFFFu;
  decryption = 0;
}

void DataPipeline::AttachFiles(ArchiveReader* new_source, DiskFile* new_destination) {
  if (new_source != nullptr) source = new_source;
  if (new_destination != nullptr) destination = new_destination;
}

void DataPipeline::SetDecryption(int version, const char* password, const uint8_t* salt, bool keep_input) {
  // decryption holds the version only with a non-empty password; otherwise it stays 0 and no keys
  // are derived.
  decryption = password != nullptr && password[0] != 0 ? version : 0;
  if (decryption == 0) return;
  DeriveKeys(decryptor, password, salt, keep_input, version < 29, false);
}

void DataPipeline::TargetMemory(uint8_t* buffer, uint32_t size) {
  to_memory = true;
  memory_ptr = buffer;
  memory_left = size;
}

// Each pass reads at most packed_left bytes, a negative packed_left counting as 0. It ends after
// one read unless that read used up packed_left of a split entry; then it moves to the next volume
// and fills the rest. Example: count 100, packed_left 40: 40 bytes, a switch, then up to 60 more.
int DataPipeline::ReadPacked(uint8_t* buffer, int count) {
  int total = 0;
  int last_read = 0;
  uint8_t* at = buffer;
  while (count > 0) {
    int32_t size = packed_left < count ? static_cast<int32_t>(packed_left < 0 ? 0 : packed_left) : count;
    if (source == nullptr || !source->IsOpen()) return -1;
    last_read = size > 0 ? source->ReadBlock(at, static_cast<uint32_t>(size)) : 0;
    // A failed read leaves total without it, and the call returns -1.
    if (last_read < 0) break;
    const FileHeader& governing = sub_header != nullptr ? *sub_header : source->file_header;
    if (governing.Has(qel_format::kSplitAfter)) packed_crc = Crc32(packed_crc, at, static_cast<size_t>(last_read));
    packed_read += last_read;
    total += last_read;
    at += last_read;
    count -= last_read;
    packed_left -= last_read;
    if (packed_left == 0 && continues_in_next_volume) {
      // A missing volume returns -1 at once, with no progress report and no decryption.
      if (!SwitchToNextVolume(*source, this)) {
        volume_missing = true;
        return -1;
      }
      continue;
    }
    break;
  }
  if (source != nullptr && show_progress) {
    const int64_t position = source->block_start + packed_read;
    ReportDataProgress(Low(archive_size), High(archive_size), Low(position), High(position),
                       Low(source->file_header.full_unpacked_size), High(source->file_header.full_unpacked_size),
                       Low(unpacked_written), High(unpacked_written));
  }
  if (decryption != 0 && last_read >= 0) {
    // Decryption covers total rounded up to whole blocks, e.g. 100 bytes become 112, so up to 15
    // bytes past the data in buffer are decrypted too.
    const int rounded = (total + kAesBlock - 1) / kAesBlock * kAesBlock;
    decryptor.AesDecryptCbc(buffer, rounded, buffer);
  }
  CheckForBreak();
  return last_read < 0 ? -1 : total;
}

void DataPipeline::WriteUnpacked(const uint8_t* buffer, size_t count) {
  if (to_memory) {
    // A write larger than memory_left is dropped whole, not cut to fit.
    if (count <= memory_left) {
      MemCopyBlock(memory_ptr, buffer, count);
      memory_ptr += count;
      memory_left -= static_cast<uint32_t>(count);
    }
  } else if (!test_only && destination != nullptr) {
    destination->WriteBlock(buffer, static_cast<uint32_t>(count));
  }
  // Bytes dropped by the memory target or by test_only still count in unpacked_written and in the
  // CRC.
  unpacked_written += static_cast<int64_t>(count);
  if (!skip_crc) unpacked_crc = Crc32(unpacked_crc, buffer, count);
  CheckForBreak();
}

// Reads until ReadPacked gives 0 or -1. Example: expected size 100000 keeps 65536, then 34464, and
// every later read keeps 0 bytes but is still read.
void CopyStoredData(DataPipeline& pipeline, int64_t expected_size) {
  // Room for the decryption of a short final read, rounded up to a whole AES block.
  DynArray<uint8_t> chunk(kStoredChunk + kAesBlock);
  for (;;) {
    const int read = pipeline.ReadPacked(chunk.Items, kStoredChunk);
    if (read <= 0) break;
    int64_t keep = read;
    if (expected_size >= 0) {
      if (keep > expected_size) keep = expected_size;
      expected_size -= keep;
    }
    pipeline.WriteUnpacked(chunk.Items, static_cast<size_t>(keep));
  }
}
