// Chooses how an entry's data is stored: compressed by the LZ encoder (levels 1..5)
// or stored, and fills the header fields that choice decides (method, unpack version,
// dictionary, solid flag, packed size).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pack/archive_blocks.h"
#include "pack/ppm_encoder.h"

namespace pack {

constexpr int kStoreLevel = 0;
constexpr int kMaxLevel = 5;
// Levels from which filters are applied when asked for: below it speed comes first.
constexpr int kFirstFilterLevel = 3;
// Larger files are stored: the encoder works on whole entries in memory.
constexpr uint64_t kMaxCompressedEntrySize = uint64_t{1} << 30;

// Whether this build carries the LZ encoder; without it only level 0 is possible.
bool CompressionAvailable();

class EntryPacker {
 public:
  // With ppm set, every compressed entry goes into PPM blocks of these settings; without
  // it the best level picks PPM for the entries where it wins.
  // With filters set, levels from kFirstFilterLevel on filter the entries packed as LZ.
  EntryPacker(int level, bool solid, const std::optional<PpmSettings>& ppm = std::nullopt,
              bool filters = false);
  ~EntryPacker();

  // Whether an entry of this size goes through Pack; otherwise it is stored as it is.
  bool Compresses(uint64_t size) const;
  // Packed data for header, with the header's fields set to match. Returns nothing when
  // storing is better (never in a solid run, whose later entries depend on this one).
  std::optional<std::vector<uint8_t>> Pack(const std::vector<uint8_t>& data, FileHeaderFields& header);

 private:
  int level_;
  bool solid_;
  std::optional<PpmSettings> ppm_;
  bool filters_;
  bool packed_any_ = false;
  struct Compressor;
  std::unique_ptr<Compressor> compressor_;
};

}  // namespace pack
