// Filters for one entry, end to end: which ranges get which filter, the data the LZ
// encoder then packs (each range forward-transformed) and the definitions that lead the
// ranges in the stream.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pack/filter_kinds.h"
#include "pack/lz_encoder.h"

namespace pack {

struct FilteredEntry {
  std::vector<uint8_t> data;                     // what the LZ encoder packs
  std::vector<LzFilterDefinition> definitions;  // sorted by start
};

// Applies runs (sorted, not overlapping except chains on one range, each inside the data,
// within MaxBlockFor its kind and with parameters its filter can rebuild). Nothing for
// runs that break these.
std::optional<FilteredEntry> ApplyFilterRuns(const uint8_t* data, size_t size,
                                             const std::vector<FilterRun>& runs);

// The filters that pay for this entry (see filter_detection.h), applied.
FilteredEntry FilterEntry(const uint8_t* data, size_t size);

}  // namespace pack
