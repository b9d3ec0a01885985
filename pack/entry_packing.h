// Chooses how an entry's data is stored: compressed by the LZ encoder (levels 1..5)
// or stored, and fills the header fields that choice decides (method, unpack version,
// dictionary, solid flag, packed size).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pack/archive_blocks.h"

namespace pack {

constexpr int kStoreLevel = 0;
constexpr int kMaxLevel = 5;
// Larger files are stored: the encoder works on whole entries in memory.
constexpr uint64_t kMaxCompressedEntrySize = uint64_t{1} << 30;

// Whether this build carries the LZ encoder; without it only level 0 is possible.
bool CompressionAvailable();

class EntryPacker {
 public:
  EntryPacker(int level, bool solid);
  ~EntryPacker();

  // Whether an entry of this size goes through Pack; otherwise it is stored as it is.
  bool Compresses(uint64_t size) const;
  // Packed data for header, with the header's fields set to match. Returns nothing when
  // storing is better (never in a solid run, whose later entries depend on this one).
  std::optional<std::vector<uint8_t>> Pack(const std::vector<uint8_t>& data, FileHeaderFields& header);

 private:
  int level_;
  bool solid_;
  bool packed_any_ = false;
  struct Compressor;
  std::unique_ptr<Compressor> compressor_;
};

}  // namespace pack
