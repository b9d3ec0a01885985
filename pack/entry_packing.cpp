// The seam between the writer and the LZ encoder. Solid runs chain every compressed
// entry after the first; stored entries stay outside the chain on both sides, since
// readers copy them without touching the decoder.
#include "pack/entry_packing.h"

#include "unpack/crc32.h"

#if QEL_HAVE_LZ_ENCODER
#include "pack/filter_planner.h"
#include "pack/lz_encoder.h"
#include "pack/ppm_choice.h"
#include "pack/ppm_mixed_encoder.h"
#endif

namespace pack {
namespace {

constexpr uint8_t kFourMegabyteDictionary = 6;  // 64 KB << 6

}  // namespace

#if QEL_HAVE_LZ_ENCODER
struct EntryPacker::Compressor {
  Compressor(int level, const std::optional<PpmSettings>& ppm)
      : encoder(level, ppm.value_or(kAutomaticPpmSettings)) {}
  MixedEncoder encoder;
  PpmChooser chooser;
};

bool CompressionAvailable() { return true; }

EntryPacker::EntryPacker(int level, bool solid, const std::optional<PpmSettings>& ppm, bool filters)
    : level_(level), solid_(solid), ppm_(ppm), filters_(filters) {
  if (level_ != kStoreLevel) compressor_ = std::make_unique<Compressor>(level_, ppm_);
}
#else
struct EntryPacker::Compressor {};

bool CompressionAvailable() { return false; }

EntryPacker::EntryPacker(int level, bool solid, const std::optional<PpmSettings>& ppm, bool filters)
    : level_(level), solid_(solid), ppm_(ppm), filters_(filters) {}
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
  // Filters serve both block kinds: on x86 code PPM gains from them as LZ does (about 1%).
  std::optional<FilteredEntry> filtered;
  if (filters_ && level_ >= kFirstFilterLevel) filtered = FilterEntry(data.data(), data.size());
  const std::vector<uint8_t>& source = filtered ? filtered->data : data;
  // The choice is made on the bytes the encoders will see.
  std::vector<EntryPiece> plan = {{data.size(), ppm_ ? BlockKind::kPpm : BlockKind::kLz}};
  if (!ppm_ && level_ == kMaxLevel) plan = compressor_->chooser.Plan(source.data(), source.size());
  std::vector<uint8_t> packed = compressor_->encoder.EncodeEntry(
      source.data(), source.size(), continues, plan,
      filtered ? filtered->definitions : std::vector<LzFilterDefinition>{});
  if (!solid_ && packed.size() >= data.size()) return std::nullopt;
  packed_any_ = true;
  header.method = static_cast<uint8_t>(qel_format::kMethodStored + level_);
  header.unpack_version = static_cast<uint8_t>(kLzUnpackVersion);
  header.dictionary = kFourMegabyteDictionary;
  if (continues) header.flags |= qel_format::kSolidEntry;
  header.packed_size = packed.size();
  return packed;
#else
  return std::nullopt;
#endif
}

}  // namespace pack
