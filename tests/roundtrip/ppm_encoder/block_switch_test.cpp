// Round trips of entries whose stream switches between LZ and PPM blocks. Faults caught
// here: decoder state out of step at a switch (tables the decoder no longer holds, a block
// end missing or doubled, a window missing the bytes another block kind wrote, an escape
// byte or model lost between entries of a solid run).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pack/ppm_mixed_encoder.h"
#include "tests/roundtrip/lz_encoder/run_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Plan = std::vector<EntryPiece>;
constexpr BlockKind kLz = BlockKind::kLz;
constexpr BlockKind kPpm = BlockKind::kPpm;

// Sentences repeated at long distances, so LZ pieces match into bytes of PPM pieces.
Bytes Sentences(size_t size, uint32_t seed) {
  static const char* const kSentences[] = {"The window holds what was written. ",
                                           "A model predicts the next byte; ",
                                           "escapes move to shorter contexts.\n", "\x02\x01 tables \xFF "};
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    const std::string s = kSentences[random() % std::size(kSentences)];
    bytes.insert(bytes.end(), s.begin(), s.end());
    if (random() % 8 == 0) bytes.push_back(static_cast<uint8_t>(random()));
  }
  bytes.resize(size);
  return bytes;
}

size_t Total(const Plan& plan) {
  size_t total = 0;
  for (const EntryPiece& piece : plan) total += piece.size;
  return total;
}

// Each plan is one solid run of entries; every entry is checked as it is decoded.
struct RunCase {
  const char* name;
  int lz_level;
  std::vector<Plan> entries;
};

void PrintTo(const RunCase& run, std::ostream* os) { *os << run.name; }

class SwitchingRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(SwitchingRuns, EveryEntryComesBack) {
  const RunCase& run = GetParam();
  MixedEncoder encoder(run.lz_level, {6, 1});
  RunDecoder decoder;
  for (size_t i = 0; i < run.entries.size(); ++i) {
    const Plan& plan = run.entries[i];
    const Bytes data = Sentences(Total(plan), static_cast<uint32_t>(i + 1));
    const bool solid = i != 0;
    const Bytes packed = encoder.EncodeEntry(data.data(), data.size(), solid, plan);
    EXPECT_EQ(decoder.Decode(packed, data.size(), solid), data) << run.name << ", entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchingRuns,
    ::testing::Values(
        RunCase{"lz-ppm-lz", 3, {{{30000, kLz}, {30000, kPpm}, {30000, kLz}}}},
        RunCase{"ppm-lz-ppm", 5, {{{20000, kPpm}, {20000, kLz}, {20000, kPpm}}}},
        RunCase{"solid kinds by entry",
                1,
                {{{20000, kLz}}, {{20000, kPpm}}, {{20000, kLz}}, {{5000, kLz}, {5000, kPpm}},
                 {{0, kPpm}}, {{1, kLz}}, {{1, kPpm}}, {{0, kLz}}, {{7000, kPpm}, {0, kLz}}}},
        RunCase{"many short switches",
                3,
                {{{100, kLz}, {200, kPpm}, {1, kLz}, {1, kPpm}, {3000, kLz}, {3000, kPpm}},
                 {{500, kPpm}, {500, kPpm}, {500, kLz}}}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return "Run" + std::to_string(info.index); });

// A non-solid entry that opens with PPM needs nothing of what came before it.
TEST(StandAlone, PpmFirstEntryAfterOthers) {
  MixedEncoder encoder(3, {8, 2});
  const Bytes first = Sentences(20000, 7);
  encoder.EncodeEntry(first.data(), first.size(), false, {{10000, kPpm}, {10000, kLz}});
  const Bytes second = Sentences(30000, 8);
  const Bytes packed = encoder.EncodeEntry(second.data(), second.size(), false, {{20000, kPpm}, {10000, kLz}});
  RunDecoder decoder;
  EXPECT_EQ(decoder.Decode(packed, second.size(), false), second);
}

}  // namespace
