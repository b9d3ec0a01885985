// Filter definitions as the LZ stream carries them after symbol 257: the flags byte, its
// length, and the definition's own bit stream (filter number, block start and length,
// registers, program code). Keeps the numbering of stored filters as the decoder will.
#pragma once
#include <cstdint>
#include <vector>

#include "pack/filter_kinds.h"

namespace pack {

// The code the stream carries for a filter kind: forged standard code, or one of the
// interpreted programs (word delta, RIP-relative).
const std::vector<uint8_t>& ProgramCodeFor(FilterKind kind);

// One writer per entry. The entry's first definition clears the decoder's stored filters
// (filter number 0), so a solid entry does not depend on what came before it.
class FilterDefinitionWriter {
 public:
  // The bytes after symbol 257 for run, whose range starts at the decoder's current
  // write position. Runs must come in stream order.
  std::vector<uint8_t> Define(const FilterRun& run);

 private:
  std::vector<FilterKind> stored_;      // stored filters by number
  std::vector<uint32_t> last_lengths_;  // block length of each one's last use
  uint32_t last_filter_ = 0;
  bool cleared_ = false;
};

}  // namespace pack
