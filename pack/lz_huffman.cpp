// Length-limited Huffman codes by package merge, and canonical code assignment.
// Input is any frequency table; the result never exceeds the requested length.
#include "pack/lz_huffman.h"

#include <algorithm>
#include <numeric>

namespace lz {
namespace {

struct Item {
  uint64_t weight;
  int symbol;       // a leaf's symbol, or -1 for a package
  int first_child;  // a package's two children at the level below: first_child, +1
};

void CountLeaves(const std::vector<std::vector<Item>>& levels, int level, int index,
                 std::vector<uint8_t>& lengths) {
  const Item& item = levels[level][index];
  if (item.symbol >= 0) {
    ++lengths[item.symbol];
    return;
  }
  CountLeaves(levels, level - 1, item.first_child, lengths);
  CountLeaves(levels, level - 1, item.first_child + 1, lengths);
}

}  // namespace

std::vector<uint8_t> LimitedCodeLengths(const std::vector<uint32_t>& frequencies, int max_length) {
  std::vector<uint8_t> lengths(frequencies.size(), 0);
  std::vector<int> used;
  for (size_t s = 0; s < frequencies.size(); ++s) {
    if (frequencies[s] != 0) used.push_back(static_cast<int>(s));
  }
  if (used.empty()) return lengths;
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return lengths;
  }
  std::stable_sort(used.begin(), used.end(),
                   [&](int a, int b) { return frequencies[a] < frequencies[b]; });
  std::vector<Item> leaves;
  leaves.reserve(used.size());
  for (int s : used) leaves.push_back({frequencies[s], s, -1});

  // Level j holds the leaves merged with the packages of level j - 1; the cheapest
  // 2n - 2 items of the last level give each leaf its length by how often it appears.
  std::vector<std::vector<Item>> levels(max_length);
  levels[0] = leaves;
  for (int j = 1; j < max_length; ++j) {
    const std::vector<Item>& below = levels[j - 1];
    std::vector<Item>& level = levels[j];
    level.reserve(leaves.size() + below.size() / 2);
    size_t leaf = 0, pair = 0;
    const size_t pairs = below.size() / 2;
    while (leaf < leaves.size() || pair < pairs) {
      const bool take_leaf =
          pair == pairs ||
          (leaf < leaves.size() &&
           leaves[leaf].weight <= below[2 * pair].weight + below[2 * pair + 1].weight);
      if (take_leaf) {
        level.push_back(leaves[leaf++]);
      } else {
        level.push_back({below[2 * pair].weight + below[2 * pair + 1].weight, -1,
                         static_cast<int>(2 * pair)});
        ++pair;
      }
    }
  }
  const size_t selected = 2 * used.size() - 2;
  for (size_t i = 0; i < selected; ++i) CountLeaves(levels, max_length - 1, static_cast<int>(i), lengths);
  return lengths;
}

std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  int count[17] = {};
  for (uint8_t length : lengths) ++count[length];
  count[0] = 0;
  uint32_t next[17] = {};
  uint32_t code = 0;
  for (int length = 1; length <= 16; ++length) {
    code = (code + count[length - 1]) << 1;
    next[length] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] != 0) codes[s] = static_cast<uint16_t>(next[lengths[s]]++);
  }
  return codes;
}

}  // namespace lz
