// Unpacking a sub-block's data (comment, security descriptor, stream) through the reader's
// own pipeline. Sizes come from the header and are bounded before any memory is taken:
// a hostile header cannot make the module allocate more than a sub-block can sensibly use.
#include <new>

#include "archive/archive_reader.h"
#include "archive/reader_settings.h"
#include "format/archive_format.h"
#include "platform/memory.h"
#include "shell/error_state.h"
#include "unpack/lz_decoder.h"

using namespace qel_format;

namespace {

// Memory targets (comments, security descriptors) hold at most this much: far beyond any
// setup script or descriptor, far below what would hurt the machine.
constexpr uint32_t kMaxMemorySubBlock = 16u << 20;
// The decoders cannot expand data by more than this factor (plus one window of slack for
// tiny inputs); a declared size beyond it cannot be produced by the packed bytes.
constexpr uint64_t kMaxExpansion = 2048;
constexpr uint64_t kExpansionSlack = 4u << 20;

uint32_t MemoryTargetSize(const FileHeader& sub) {
  uint64_t limit = sub.method == kMethodStored ? sub.packed_size
                                               : uint64_t{sub.packed_size} * kMaxExpansion + kExpansionSlack;
  if (sub.Has(kSplitAfter)) limit = kMaxMemorySubBlock;  // the rest comes from later volumes
  if (limit > kMaxMemorySubBlock) limit = kMaxMemorySubBlock;
  return sub.unpacked_size < limit ? sub.unpacked_size : static_cast<uint32_t>(limit);
}

}  // namespace

bool ArchiveReader::UnpackSubBlock(DynArray<uint8_t>* buffer, DiskFile* output) {
  const FileHeader& sub = sub_header;
  if (computed_header_crc != sub.header_crc) {
    SetExitCode(Exit::CrcFailed);
    return false;
  }
  if (sub.method < kMethodStored || sub.method > kMethodBest || sub.unpack_version > kDecoderVersionB) return false;
  if (sub.packed_size == 0 && !sub.Has(kSplitAfter)) return true;

  // Checked before the buffer is sized: a refused sub-block leaves the caller's buffer alone.
  if (sub.Has(kEncrypted) && settings->Password[0] == 0) return false;
  DataPipeline& pipeline = sub_pipeline;
  pipeline.ResetPipeline();
  if (output == nullptr && buffer != nullptr) {
    buffer->Resize(static_cast<int32_t>(MemoryTargetSize(sub)));
    pipeline.TargetMemory(buffer->Items, static_cast<uint32_t>(buffer->Count));
  }
  if (sub.Has(kEncrypted))
    pipeline.SetDecryption(sub.unpack_version, settings->Password, sub.Has(kHasSalt) ? sub.salt : nullptr,
                           sub.unpack_version >= 36);
  pipeline.packed_left = sub.packed_size;
  pipeline.show_progress = false;
  pipeline.AttachFiles(this, output);
  pipeline.continues_in_next_volume = sub.Has(kSplitAfter);
  pipeline.sub_header = &sub;

  if (sub.method == kMethodStored) {
    CopyStoredData(pipeline, sub.unpacked_size);
  } else {
    LzDecoder* decoder = new (MemAllocOrFatal(sizeof(LzDecoder))) LzDecoder(&pipeline);
    if (!decoder->AllocateWindow()) ReportMemoryError();
    decoder->SetExpectedSize(sub.unpacked_size);
    decoder->DecodeEntry(sub.unpack_version, false);
    if (decoder->PpmHeapFailed()) ReportMemoryError();
    decoder->~LzDecoder();
    MemFree(decoder);
  }

  if (sub.data_crc != ~pipeline.unpacked_crc) {
    SetExitCode(Exit::CrcFailed);
    if (buffer != nullptr) buffer->Reset();
    return false;
  }
  // Only what was produced is text: a declared size larger than the data leaves no tail.
  if (buffer != nullptr && output == nullptr && pipeline.unpacked_written < buffer->Count)
    buffer->Resize(static_cast<int32_t>(pipeline.unpacked_written));
  return true;
}
