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
  for (size_t first = 0; first < runs.size();) {
    const FilterRun& head = runs[first];
    size_t end = first + 1;
    while (end < runs.size() && runs[end].start == head.start && runs[end].length == head.length) ++end;
    if (head.start < covered || head.start + head.length > size) return std::nullopt;
    for (size_t i = first; i < end; ++i) {
      if (runs[i].length == 0 || runs[i].length > MaxBlockFor(runs[i].kind) || !ParametersFit(runs[i])) {
        return std::nullopt;
      }
    }
    // The decoder runs a chain front to back, so the forward transforms go back to front.
    std::vector<uint8_t> sent(data + head.start, data + head.start + head.length);
    for (size_t i = end; i-- > first;) sent = ForwardFilter(runs[i], sent.data());
    std::copy(sent.begin(), sent.end(), entry.data.begin() + static_cast<ptrdiff_t>(head.start));
    for (size_t i = first; i < end; ++i) entry.definitions.push_back({head.start, writer.Define(runs[i])});
    covered = head.start + head.length;
    first = end;
  }
  return entry;
}

FilteredEntry FilterEntry(const uint8_t* data, size_t size) {
  // The chosen runs always satisfy ApplyFilterRuns.
  return *ApplyFilterRuns(data, size, ChooseFilterRuns(data, size));
}

}  // namespace pack
