// The filters the encoder can apply to a range of an entry, with their parameters.
// A run says which bytes of the entry a filter covers; the planner produces runs and
// the definition writer turns them into the stream's filter definitions.
#pragma once
#include <cstdint>

namespace pack {

enum class FilterKind {
  kE8,         // x86 CALL targets made absolute
  kE8E9,       // x86 CALL and JMP targets made absolute
  kItanium,    // IA-64 branch bundles made absolute
  kDelta,      // byte-wise delta per channel
  kRgb,        // 24-bit image lines predicted from neighbours
  kAudio,      // adaptive linear prediction per byte channel
  kWordDelta,  // 16-bit word delta at a stride: an interpreted program, not a standard one
  kRipRelative,  // x86-64 MOV/LEA with RIP-relative operands made absolute: interpreted
};
inline constexpr int kFilterKindCount = 8;

// Runs with the same start and length as the run before them form a chain: the decoder
// runs them in stream order on the output of the one before.
struct FilterRun {
  FilterKind kind = FilterKind::kE8;
  uint64_t start = 0;   // offset in the entry
  uint32_t length = 0;
  // reg[0] and reg[1] of the run: channels (DELTA, AUDIO), line width in bytes and red
  // position (RGB), stride in bytes (word delta); unused by the code filters.
  uint32_t param0 = 0;
  uint32_t param1 = 0;
};

// Largest block each filter accepts: the machine's 256 KB hold the input (and, for the
// media filters, the output after it) below the global area at 0x3C000.
inline constexpr uint32_t kMaxCodeFilterBlock = 0x3C000 - 1;
inline constexpr uint32_t kMaxMediaFilterBlock = 0x1E000 - 1;

inline uint32_t MaxBlockFor(FilterKind kind) {
  switch (kind) {
    case FilterKind::kE8:
    case FilterKind::kE8E9:
    case FilterKind::kItanium:
    case FilterKind::kWordDelta:
    case FilterKind::kRipRelative:
      return kMaxCodeFilterBlock;
    default:
      return kMaxMediaFilterBlock;
  }
}

}  // namespace pack
