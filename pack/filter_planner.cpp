// Applying chosen filter runs to an entry (see filter_planner.h).
#include "pack/filter_planner.h"

#include <algorithm>

#include "pack/filter_definition_writer.h"
#include "pack/filter_detection.h"
#include "pack/filter_forward.h"

namespace pack {
namespace {

bool ParametersFit(const FilterRun& run) {
  switch (run.kind) {
    case FilterKind::kDelta:
    case FilterKind::kAudio:
      return run.param0 >= 1 && run.param0 <= run.length;
    case FilterKind::kRgb:
      // The decoder predicts from the line above only within the channel being rebuilt
      // when the width is whole pixels.
      return run.param0 >= 3 && run.param0 % 3 == 0 && run.param1 <= 2;
    case FilterKind::kWordDelta:
      return run.param0 >= 2 && run.param0 % 2 == 0;
    default:
      return true;
  }
}

}  // namespace

std::optional<FilteredEntry> ApplyFilterRuns(const uint8_t* data, size_t size,
                                             const std::vector<FilterRun>& runs) {
  FilteredEntry entry;
  entry.data.assign(data, data + size);
  FilterDefinitionWriter writer;
  uint64_t covered = 0;
  for (const FilterRun& run : runs) {
    if (run.length == 0 || run.length > MaxBlockFor(run.kind) || run.start < covered ||
        run.start + run.length > size || !ParametersFit(run)) {
      return std::nullopt;
    }
    const std::vector<uint8_t> sent = ForwardFilter(run, data + run.start);
    std::copy(sent.begin(), sent.end(), entry.data.begin() + static_cast<ptrdiff_t>(run.start));
    entry.definitions.push_back({run.start, writer.Define(run)});
    covered = run.start + run.length;
  }
  return entry;
}

FilteredEntry FilterEntry(const uint8_t* data, size_t size) {
  // The chosen runs always satisfy ApplyFilterRuns.
  return *ApplyFilterRuns(data, size, ChooseFilterRuns(data, size));
}

}  // namespace pack
