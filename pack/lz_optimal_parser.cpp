// Price-optimal parsing (see lz_parser.h): a shortest-path search over each span, where
// every node keeps the distance history of its cheapest arrival, so repeat matches are
// priced with the history the decoder will really have on the chosen path.
#include <algorithm>
#include <limits>

#include "pack/lz_parser.h"

namespace lz {
namespace {

// Positions searched per shortest-path span; prices are learnt again after each span.
constexpr uint32_t kSpan = 4096;
constexpr uint32_t kUnreached = std::numeric_limits<uint32_t>::max();

struct Node {
  uint32_t cost = kUnreached;
  uint32_t length = 0;  // arrival: 0 for a literal, else a match of this length
  uint32_t distance = 0;
  DistanceHistory history;
};

class SpanSearch {
 public:
  SpanSearch(MatchFinder& finder, const Prices& prices) : finder_(finder), prices_(prices) {}

  // Cheapest path over [begin, end) from the given history, as (length, distance) steps.
  void Run(uint32_t begin, uint32_t end, const DistanceHistory& history, uint32_t nice_length,
           std::vector<Match>& steps) {
    const uint32_t count = end - begin;
    nodes_.assign(count + 1, Node{});
    nodes_[0].cost = 0;
    nodes_[0].history = history;
    const uint8_t* data = finder_.data();
    uint32_t i = 0;
    while (i < count) {
      const uint32_t pos = begin + i;
      const Node node = nodes_[i];
      const uint32_t max_length = std::min(kMaxMatch, end - pos);
      Relax(i + 1, node.cost + prices_.main[data[pos]], 0, 0, node.history);
      finder_.FindMatches(pos, max_length, matches_);
      uint32_t longest = 0;
      for (int k = 0; k < 4; ++k) {
        const uint32_t distance = node.history.recent[k];
        if (distance == 0 || distance > pos || IsEarlierRecent(node.history, k)) continue;
        const uint32_t length = finder_.MatchLength(pos, distance, max_length);
        longest = std::max(longest, TryLengths(i, node, 2, length, distance));
      }
      uint32_t covered = 1;
      for (const Match& match : matches_) {
        if (!IsRecent(node.history, match.distance)) {
          longest = std::max(longest, TryLengths(i, node, covered + 1, match.length, match.distance));
        }
        covered = match.length;
      }
      if (longest >= nice_length) {
        // A long match wins almost surely: skip weighing the positions it covers.
        for (uint32_t p = pos + 1; p < pos + longest; ++p) finder_.Insert(p);
        i += longest;
      } else {
        ++i;
      }
    }
    steps.clear();
    for (uint32_t at = count; at > 0;) {
      const Node& node = nodes_[at];
      steps.push_back({node.length, node.distance});
      at -= node.length == 0 ? 1 : node.length;
    }
    std::reverse(steps.begin(), steps.end());
  }

 private:
  static bool IsRecent(const DistanceHistory& history, uint32_t distance) {
    return std::find(history.recent.begin(), history.recent.end(), distance) != history.recent.end();
  }
  static bool IsEarlierRecent(const DistanceHistory& history, int k) {
    return std::find(history.recent.begin(), history.recent.begin() + k, history.recent[k]) !=
           history.recent.begin() + k;
  }

  // Offers every codable length from..to at this distance; returns the longest offered
  // (0 if none), so a jump never lands on a node no arrival reached.
  uint32_t TryLengths(uint32_t i, const Node& node, uint32_t from, uint32_t to, uint32_t distance) {
    const uint32_t distance_price = prices_.LongDistancePrice(distance);
    uint32_t longest = 0;
    for (uint32_t length = std::max<uint32_t>(from, 2); length <= to; ++length) {
      const FormChoice choice = ChooseForm(node.history, length, distance);
      if (choice.form == MatchForm::kNone) continue;
      longest = length;
      const uint32_t cost =
          node.cost + prices_.MatchPrice(choice, length, distance, distance_price);
      if (cost < nodes_[i + length].cost) {
        DistanceHistory after = node.history;
        AdvanceHistory(after, choice, length, distance);
        Relax(i + length, cost, length, distance, after);
      }
    }
    return longest;
  }

  void Relax(uint32_t at, uint32_t cost, uint32_t length, uint32_t distance,
             const DistanceHistory& history) {
    Node& target = nodes_[at];
    if (cost >= target.cost) return;
    target.cost = cost;
    target.length = length;
    target.distance = distance;
    target.history = history;
  }

  MatchFinder& finder_;
  const Prices& prices_;
  std::vector<Node> nodes_;
  std::vector<Match> matches_;
};

}  // namespace

void ParseOptimal(MatchFinder& finder, DistanceHistory& history, uint32_t begin, uint32_t end,
                  uint32_t nice_length, PriceModel& model, std::vector<Symbol>& out) {
  const uint8_t* data = finder.data();
  SpanSearch search(finder, model.prices());
  std::vector<Match> steps;
  for (uint32_t span_begin = begin; span_begin < end;) {
    const uint32_t span_end = std::min(end, span_begin + kSpan);
    search.Run(span_begin, span_end, history, nice_length, steps);
    const size_t first_new = out.size();
    uint32_t pos = span_begin;
    for (const Match& step : steps) {
      if (step.length == 0) {
        out.push_back(CodeLiteral(data[pos++]));
      } else {
        out.push_back(CodeMatch(history, step.length, step.distance));
        pos += step.length;
      }
    }
    model.Learn(out.data() + first_new, out.data() + out.size());
    span_begin = span_end;
  }
}

}  // namespace lz
