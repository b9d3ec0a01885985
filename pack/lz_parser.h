// Parsers of the LZ encoder: they walk a range of the match finder's buffer and turn it
// into literals and matches, coded as symbols with the distance history kept in step.
// Positions are visited in order; every position of the range is entered into the finder.
#pragma once
#include <cstdint>
#include <vector>

#include "pack/lz_match_finder.h"
#include "pack/lz_statistics.h"
#include "pack/lz_symbols.h"

namespace lz {

// Greedy or lazy parse of [begin, end) of the finder's buffer: each position takes the
// match with the best estimated gain under the model's prices; a match shorter than
// lazy_limit is first compared with the best one a byte later (0: greedy). A chosen match
// longer than insert_limit enters only its first and last positions into the finder
// (0: every position).
void ParseLazy(MatchFinder& finder, DistanceHistory& history, uint32_t begin, uint32_t end,
               uint32_t lazy_limit, uint32_t insert_limit, const PriceModel& model,
               std::vector<Symbol>& out);

// Price-optimal parse of [begin, end), span by span, learning prices as it goes: each span
// takes the cheapest path under the current prices (repeat, short, long matches of every
// length, literals). A match of nice_length or more is taken without weighing the rest.
void ParseOptimal(MatchFinder& finder, DistanceHistory& history, uint32_t begin, uint32_t end,
                  uint32_t nice_length, PriceModel& model, std::vector<Symbol>& out);

}  // namespace lz
