// Length-limited Huffman codes by package merge, and canonical code assignment.
// Input is any frequency table; the result never exceeds the requested length.
#include "pack/lz_huffman.h"

#include <algorithm>
#include <numeric>

namespace lz {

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
  const size_t n = used.size();

  // Level j holds the leaves merged with the packages (pairs) of level j - 1, by weight,
  // a leaf first on ties. Only the weights and which items are leaves are kept: the
  // cheapest 2n - 2 items of the last level expand into a prefix of every level below
  // (a package at level j stands for items 2p and 2p + 1 of level j - 1, and packages keep
  // their order), and the leaves in a level's prefix are its lightest ones. So each
  // leaf's length is the number of levels whose prefix holds it.
  const size_t stride = 2 * n;
  std::vector<uint64_t> weights(static_cast<size_t>(max_length) * stride);
  std::vector<uint8_t> is_leaf(static_cast<size_t>(max_length) * stride);
  std::vector<size_t> level_size(static_cast<size_t>(max_length));
  for (size_t i = 0; i < n; ++i) {
    weights[i] = frequencies[used[i]];
    is_leaf[i] = 1;
  }
  level_size[0] = n;
  for (int j = 1; j < max_length; ++j) {
    const uint64_t* below = weights.data() + static_cast<size_t>(j - 1) * stride;
    uint64_t* level = weights.data() + static_cast<size_t>(j) * stride;
    uint8_t* leaf_flags = is_leaf.data() + static_cast<size_t>(j) * stride;
    const size_t pairs = level_size[j - 1] / 2;
    size_t leaf = 0, pair = 0, count = 0;
    while (leaf < n || pair < pairs) {
      const bool take_leaf =
          pair == pairs || (leaf < n && weights[leaf] <= below[2 * pair] + below[2 * pair + 1]);
      if (take_leaf) {
        level[count] = weights[leaf++];
        leaf_flags[count++] = 1;
      } else {
        level[count] = below[2 * pair] + below[2 * pair + 1];
        leaf_flags[count++] = 0;
        ++pair;
      }
    }
    level_size[j] = count;
  }
  size_t prefix = 2 * n - 2;
  for (int j = max_length - 1; j >= 0 && prefix > 0; --j) {
    const uint8_t* leaf_flags = is_leaf.data() + static_cast<size_t>(j) * stride;
    size_t leaves = 0;
    for (size_t i = 0; i < prefix; ++i) leaves += leaf_flags[i];
    for (size_t k = 0; k < leaves; ++k) ++lengths[used[k]];
    prefix = 2 * (prefix - leaves);
  }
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
