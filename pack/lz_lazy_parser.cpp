// Greedy and lazy parsing (see lz_parser.h): fast levels pick, at each position, the
// candidate (recent distance or the match finder's match) whose price saves the most over
// literals.
#include <algorithm>
#include <cstring>

#include "pack/lz_parser.h"

namespace lz {
namespace {

// Positions entered at the start and at the end of a match longer than the insert limit:
// the start for matches that begin a byte or two later, the end for those that go on.
constexpr uint32_t kLongMatchHead = 4;
constexpr uint32_t kLongMatchTail = 4;

struct Candidate {
  uint32_t length = 0;
  uint32_t distance = 0;
  int64_t gain = 0;  // literal bits saved, minus the match's own bits
};

class LazyParser {
 public:
  LazyParser(MatchFinder& finder, const DistanceHistory& history, uint32_t end,
             const PriceModel& model)
      : finder_(finder), history_(history), end_(end), prices_(model.prices()),
        literal_price_(model.literal_price()) {}

  // The best candidate at pos; enters pos into the finder.
  Candidate BestAt(uint32_t pos) {
    Candidate best;
    const uint32_t max_length = std::min(kMaxMatch, end_ - pos);
    finder_.FindMatches(pos, max_length, matches_);
    if (max_length >= 2) {
      // No form carries a single byte, and at most positions no recent distance gives two:
      // a mask of those that do, found without a branch per distance.
      const uint8_t* here = finder_.data() + pos;
      uint16_t pair;
      std::memcpy(&pair, here, 2);
      unsigned mask = 0;
      for (int k = 0; k < 4; ++k) {
        const uint32_t distance = history_.recent[k];
        const bool reachable = distance != 0 && distance <= pos;
        uint16_t there;
        std::memcpy(&there, here - (reachable ? distance : 0), 2);
        mask |= static_cast<unsigned>(reachable && there == pair) << k;
      }
      for (; mask != 0; mask &= mask - 1) {
        const uint32_t distance = history_.recent[__builtin_ctz(mask)];
        Consider(finder_.MatchLength(pos, distance, max_length), distance, best);
      }
    }
    for (const Match& match : matches_) Consider(match.length, match.distance, best);
    return best;
  }

 private:
  void Consider(uint32_t length, uint32_t distance, Candidate& best) const {
    length = LongestCodable(history_, length, distance);
    if (length == 0) return;
    const FormChoice choice = ChooseForm(history_, length, distance);
    const uint32_t distance_price =
        choice.form == MatchForm::kLong ? prices_.LongDistancePrice(distance) : 0;
    const int64_t gain = int64_t{length} * literal_price_ -
                         prices_.MatchPrice(choice, length, distance, distance_price);
    if (gain > best.gain) best = {length, distance, gain};
  }

  MatchFinder& finder_;
  const DistanceHistory& history_;
  uint32_t end_;
  const Prices& prices_;
  uint32_t literal_price_;
  std::vector<Match> matches_;
};

}  // namespace

void ParseLazy(MatchFinder& finder, DistanceHistory& history, uint32_t begin, uint32_t end,
               uint32_t lazy_limit, uint32_t insert_limit, const PriceModel& model,
               std::vector<Symbol>& out) {
  LazyParser parser(finder, history, end, model);
  const uint8_t* data = finder.data();
  uint32_t pos = begin;
  uint32_t searched = begin;  // positions below this are already in the finder
  while (pos < end) {
    Candidate current = parser.BestAt(pos);
    searched = pos + 1;
    if (current.length == 0) {
      out.push_back(CodeLiteral(data[pos++]));
      continue;
    }
    // Laziness: a literal now pays when the match one byte later gains more.
    while (current.length < lazy_limit && pos + 1 < end) {
      const Candidate next = parser.BestAt(pos + 1);
      searched = pos + 2;
      if (next.gain <= current.gain) break;
      out.push_back(CodeLiteral(data[pos++]));
      current = next;
    }
    out.push_back(CodeMatch(history, current.length, current.distance));
    const uint32_t match_end = pos + current.length;
    uint32_t p = std::max(searched, pos + 1);
    if (insert_limit != 0 && current.length > insert_limit) {
      // Inside a long match most positions only repeat what the finder already holds.
      const uint32_t stop = std::min(match_end, pos + kLongMatchHead);
      if (p < stop) finder.InsertRange(p, stop);
      p = std::max(p, match_end - kLongMatchTail);
    }
    if (p < match_end) finder.InsertRange(p, match_end);
    pos = match_end;
  }
}

}  // namespace lz
