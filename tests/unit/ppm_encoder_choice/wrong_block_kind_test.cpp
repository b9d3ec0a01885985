// The automatic choice at the best level: PPM where it codes smaller, LZ for data that is
// tiny or without structure for a model to learn; large entries judged part by part.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pack/ppm_choice.h"
#include "tests/support/random_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Prose(size_t size) {
  static const char* const kWords[] = {"when ", "the ", "module ", "starts, ", "it ", "opens ", "its ",
                                       "own ", "file ", "and ", "finds ", "archive. ", "\n"};
  std::mt19937 random(11);
  Bytes bytes;
  while (bytes.size() < size) {
    std::string word = kWords[random() % std::size(kWords)];
    if (random() % 5 == 0) word[0] = static_cast<char>('A' + random() % 26);
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  bytes.resize(size);
  return bytes;
}

// Printable characters drawn at random: text by its bytes, but no context predicts the
// next one, so PPM cannot beat LZ's plain Huffman coding by the margin it must.
Bytes PrintableNoise(size_t size) {
  std::mt19937 random(13);
  Bytes bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(0x20 + random() % 95);
  return bytes;
}

TEST(AutomaticChoice, PicksTheKindThatCodesSmaller) {
  struct Case {
    const char* name;
    Bytes data;
    bool ppm;
  };
  const Case cases[] = {{"prose", Prose(100000), true},
                        {"random bytes", RandomBytes(100000, 12), false},
                        {"tiny prose", Prose(100), false},
                        {"printable noise", PrintableNoise(100000), false}};
  PpmChooser chooser;
  for (const Case& c : cases) {
    const std::vector<EntryPiece> plan = chooser.Plan(c.data.data(), c.data.size());
    ASSERT_EQ(plan.size(), 1u) << c.name;
    EXPECT_EQ(plan[0].kind, c.ppm ? BlockKind::kPpm : BlockKind::kLz) << c.name;
  }
}

TEST(AutomaticChoice, LargeEntriesAreJudgedPartByPart) {
  constexpr size_t kPart = size_t{1} << 20;
  Bytes data = Prose(kPart);
  const Bytes noise = RandomBytes(kPart, 12);
  data.insert(data.end(), noise.begin(), noise.end());
  const Bytes tail = Prose(kPart + 100);
  data.insert(data.end(), tail.begin(), tail.end());
  PpmChooser chooser;
  const std::vector<EntryPiece> plan = chooser.Plan(data.data(), data.size());
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].kind, BlockKind::kPpm);
  EXPECT_EQ(plan[0].size, kPart);
  EXPECT_EQ(plan[1].kind, BlockKind::kLz);
  EXPECT_EQ(plan[1].size, kPart);
  EXPECT_EQ(plan[2].kind, BlockKind::kPpm);
  EXPECT_EQ(plan[2].size, kPart + 100);
}

TEST(AutomaticChoice, PlansJoinPartsOfOneKindAndCoverEmptyEntries) {
  PpmChooser chooser;
  const Bytes text = Prose(2 * (size_t{1} << 20) + 5);
  const std::vector<EntryPiece> plan = chooser.Plan(text.data(), text.size());
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].size, text.size());
  const std::vector<EntryPiece> empty = chooser.Plan(nullptr, 0);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].size, 0u);
}

}  // namespace
