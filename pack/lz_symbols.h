// Turning literals and matches into the symbols of the LZ stream, with the decoder's
// distance history (recent distances, last match) kept in step. Parsers and the block
// writer share these rules, so what a parser prices is what the writer sends.
#pragma once
#include <array>
#include <cstdint>

#include "pack/lz_format.h"

namespace lz {

// One coded item: a main-alphabet symbol and the fields that follow it in the stream.
struct Symbol {
  uint16_t main = 0;
  uint8_t slot = 0;             // repeat-length slot (259..262) or distance slot (271..298)
  uint8_t length_bits = 0;      // extra length bits after the main symbol or the slot
  uint16_t length_extra = 0;
  uint8_t distance_bits = 0;    // extra distance bits (short matches, long matches)
  uint32_t distance_extra = 0;  // long matches with slot > 9: low four go as low offset
};

// The decoder's match history: what symbols 258..270 refer to.
struct DistanceHistory {
  std::array<uint32_t, 4> recent{};  // index 0 newest
  uint32_t last_distance = 0;
  uint32_t last_length = 0;
};

enum class MatchForm { kNone, kRepeatLast, kRepeat, kShort, kLong };

struct FormChoice {
  MatchForm form = MatchForm::kNone;
  int recent_index = 0;  // for kRepeat
};

// The cheapest form that carries this match in the given history, or kNone.
FormChoice ChooseForm(const DistanceHistory& history, uint32_t length, uint32_t distance);

inline bool MatchIsCodable(const DistanceHistory& history, uint32_t length, uint32_t distance) {
  return ChooseForm(history, length, distance).form != MatchForm::kNone;
}

inline Symbol CodeLiteral(uint8_t byte) {
  Symbol symbol;
  symbol.main = byte;
  return symbol;
}

// Codes a codable match and moves the history on as the decoder will.
Symbol CodeMatch(DistanceHistory& history, uint32_t length, uint32_t distance);

// The history after a match, without building its symbol (for parsers).
void AdvanceHistory(DistanceHistory& history, const FormChoice& choice, uint32_t length,
                    uint32_t distance);

}  // namespace lz

namespace lz {

// The longest length up to `length` that some form carries at this distance, or 0.
uint32_t LongestCodable(const DistanceHistory& history, uint32_t length, uint32_t distance);

}  // namespace lz
