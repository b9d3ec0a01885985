// Turn-taking of the LZ and PPM encoders inside one entry (see ppm_mixed_encoder.h).
// Every entry opens with an LZ piece, if only an empty one: it resets the decoder state
// for a non-solid entry and ends an LZ block the decoder may still be in.
#include "pack/ppm_mixed_encoder.h"

#include <stdexcept>

MixedEncoder::MixedEncoder(int lz_level, const PpmSettings& ppm) : lz_(lz_level), ppm_(ppm) {}

std::vector<uint8_t> MixedEncoder::EncodeEntry(const uint8_t* data, size_t size, bool solid,
                                               const std::vector<EntryPiece>& pieces,
                                               const std::vector<LzFilterDefinition>& filters) {
  std::vector<EntryPiece> plan = pieces;
  if (plan.empty()) plan.push_back({size, BlockKind::kLz});
  size_t total = 0;
  for (const EntryPiece& piece : plan) total += piece.size;
  if (total != size) throw std::invalid_argument("entry pieces must cover the entry exactly");

  std::vector<uint8_t> out;
  if (plan.front().kind == BlockKind::kPpm) {
    out = lz_.EncodePiece(nullptr, 0, solid, LzStreamEnd::kHandOver);
  }
  if (!solid) ppm_.FullReset();
  bool entry_start = plan.front().kind == BlockKind::kLz;
  size_t offset = 0;
  size_t next_filter = 0;
  for (size_t i = 0; i < plan.size(); ++i) {
    const uint8_t* bytes = data + offset;
    const size_t count = plan[i].size;
    const bool last = i + 1 == plan.size();
    // The filters that start in this piece, relative to it.
    std::vector<LzFilterDefinition> piece_filters;
    for (; next_filter < filters.size() && filters[next_filter].start < offset + count; ++next_filter) {
      if (filters[next_filter].start < offset) throw std::invalid_argument("filter definitions must be sorted");
      piece_filters.push_back({filters[next_filter].start - offset, filters[next_filter].bytes});
    }
    if (plan[i].kind == BlockKind::kLz) {
      const std::vector<uint8_t> lz_bytes =
          lz_.EncodePiece(bytes, count, entry_start ? solid : true,
                          last ? LzStreamEnd::kEntryEnd : LzStreamEnd::kHandOver, piece_filters);
      out.insert(out.end(), lz_bytes.begin(), lz_bytes.end());
    } else {
      // A PPM piece after an LZ piece holds other content (another section of an
      // executable): a new model learns it faster than one full of the last piece's.
      const bool new_model = i > 0 && plan[i - 1].kind == BlockKind::kLz;
      ppm_.EncodeBlock(bytes, count, new_model, last ? PpmBlockEnd::kEntryEnd : PpmBlockEnd::kNextBlock, out,
                       piece_filters);
      lz_.AddDecodedElsewhere(bytes, count);
    }
    entry_start = false;
    offset += count;
  }
  if (next_filter != filters.size()) throw std::invalid_argument("filter definitions must start inside the entry");
  return out;
}
