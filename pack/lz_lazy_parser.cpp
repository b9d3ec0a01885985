// Greedy and lazy parsing (see lz_parser.h): fast levels pick, at each position, the
// candidate (recent distance or hash-chain match) whose price saves the most over literals.
#include <algorithm>

#include "pack/lz_parser.h"

namespace lz {
namespace {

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
    for (int k = 0; k < 4; ++k) {
      const uint32_t distance = history_.recent[k];
      if (distance == 0 || distance > pos) continue;
      Consider(finder_.MatchLength(pos, distance, max_length), distance, best);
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
               uint32_t lazy_limit, const PriceModel& model, std::vector<Symbol>& out) {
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
    for (uint32_t p = std::max(searched, pos + 1); p < match_end; ++p) finder.Insert(p);
    pos = match_end;
  }
}

}  // namespace lz
