// Entries whose stream mixes LZ and PPM blocks: the LZ encoder and the PPM encoder take
// turns on consecutive pieces of an entry, each keeping the decoder's state of its kind
// (window, tables, model, escape byte) in step across pieces and solid entries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_encoder.h"
#include "pack/ppm_encoder.h"

enum class BlockKind { kLz, kPpm };

// A run of an entry's bytes and the kind of block that carries them.
struct EntryPiece {
  size_t size;
  BlockKind kind;
};

class MixedEncoder {
 public:
  // Throws std::invalid_argument for a level or settings the stream cannot carry.
  MixedEncoder(int lz_level, const PpmSettings& ppm);

  // The packed stream of one entry. The pieces' sizes must add up to size; no pieces
  // means one LZ piece. Solid continues the previous entry, as LzEncoder::EncodeEntry.
  // A PPM piece that follows an LZ piece starts a new model.
  // Filter definitions (entry offsets, sorted) go with the pieces they start in, of
  // either kind; unsorted ones are refused (std::invalid_argument).
  std::vector<uint8_t> EncodeEntry(const uint8_t* data, size_t size, bool solid,
                                   const std::vector<EntryPiece>& pieces,
                                   const std::vector<LzFilterDefinition>& filters = {});

 private:
  LzEncoder lz_;
  PpmEncoder ppm_;
};
