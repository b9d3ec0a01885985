// The seam between the writer and the LZ encoder. Solid runs chain every compressed
// entry after the first; stored entries stay outside the chain on both sides, since
// readers copy them without touching the decoder.
#include "pack/entry_packing.h"

#include "unpack/crc32.h"

#if QEL_HAVE_LZ_ENCODER
#include "pack/lz_encoder.h"
#endif

namespace pack {
namespace {

constexpr uint8_t kFourMegabyteDictionary = 6;  // 64 KB << 6

}  // namespace

#if QEL_HAVE_LZ_ENCODER
struct EntryPacker::Compressor {
  explicit Compressor(int level) : encoder(level) {}
  LzEncoder encoder;
};

bool CompressionAvailable() { return true; }

EntryPacker::EntryPacker(int level, bool solid) : level_(level), solid_(solid) {
  if (level_ != kStoreLevel) compressor_ = std::make_unique<Compressor>(level_);
}
#else
struct EntryPacker::Compressor {};

bool CompressionAvailable() { return false; }

EntryPacker::EntryPacker(int level, bool solid) : level_(level), solid_(solid) {}
#endif

EntryPacker::~EntryPacker() = default;

bool EntryPacker::Compresses(uint64_t size) const {
  return compressor_ != nullptr && size <= kMaxCompressedEntrySize;
}

std::optional<std::vector<uint8_t>> EntryPacker::Pack(const std::vector<uint8_t>& data, FileHeaderFields& header) {
  header.unpacked_size = data.size();
  header.data_crc = Crc32Of(data.data(), data.size());
#if QEL_HAVE_LZ_ENCODER
  const bool continues = solid_ && packed_any_;
  std::vector<uint8_t> packed = compressor_->encoder.EncodeEntry(data.data(), data.size(), continues);
  if (!solid_ && packed.size() >= data.size()) return std::nullopt;
  packed_any_ = true;
  header.method = static_cast<uint8_t>(kMethodStored + level_);
  header.unpack_version = static_cast<uint8_t>(kLzUnpackVersion);
  header.dictionary = kFourMegabyteDictionary;
  if (continues) header.flags |= kEntrySolid;
  header.packed_size = packed.size();
  return packed;
#else
  return std::nullopt;
#endif
}

}  // namespace pack
