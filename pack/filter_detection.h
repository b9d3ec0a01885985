// Which filters pay for an entry: x86 code found by the density of plausible CALL
// targets (with the RIP-relative program where x86-64 data references are dense), 24-bit bitmaps, 16-bit PCM sound and IA-64 executables by their headers, and
// tables of numbers where a per-channel delta lowers the byte entropy and a trial pack
// confirms the gain.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/filter_kinds.h"

namespace pack {

// Sorted, non-overlapping runs that ApplyFilterRuns accepts.
std::vector<FilterRun> ChooseFilterRuns(const uint8_t* data, size_t size);

// Parts of the choice, for tests and the above.
// Whether a cell looks like x86 code, and then whether JMP targets pay as well.
enum class X86Verdict { kNone, kCalls, kCallsAndJumps };
X86Verdict JudgeX86(const uint8_t* cell, size_t size);
// The delta channel count (1..kMaxDeltaChannels) that pays on this cell, or 0.
inline constexpr uint32_t kMaxDeltaChannels = 16;
uint32_t JudgeDelta(const uint8_t* cell, size_t size);

}  // namespace pack
