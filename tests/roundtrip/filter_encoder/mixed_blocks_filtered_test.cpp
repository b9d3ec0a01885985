// Filters inside entries that switch between LZ and PPM blocks: each definition must
// reach the decoder in the piece where its range starts, at the right offset, whether
// that piece codes it as LZ symbols or as PPM symbols after an escape.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "pack/ppm_mixed_encoder.h"
#include "tests/roundtrip/filter_encoder/filter_round_trip.h"

namespace {

using pack::FilterKind;

std::vector<uint8_t> CodeAndText(size_t size) {
  std::mt19937 rng(12);
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>("int main(void) { return 0; }\n"[i % 29]);
  for (size_t i = 0; i + 5 < size; i += 11 + rng() % 30) {
    bytes[i] = 0xE8;
    bytes[i + 1] = static_cast<uint8_t>(rng());
    bytes[i + 2] = static_cast<uint8_t>(rng() % 4);
    bytes[i + 3] = bytes[i + 4] = 0;
  }
  return bytes;
}

struct PieceCase {
  const char* name;
  std::vector<EntryPiece> pieces;
};

class MixedBlocksFiltered : public ::testing::TestWithParam<PieceCase> {};

TEST_P(MixedBlocksFiltered, EveryRangeComesBackFiltered) {
  const std::vector<uint8_t> data = CodeAndText(300000);
  const std::vector<pack::FilterRun> runs = {{FilterKind::kE8, 1000, 90000},
                                             {FilterKind::kDelta, 95000, 4000, 2},
                                             {FilterKind::kE8, 150000, 20000},
                                             {FilterKind::kE8, 210000, 80000}};
  const std::optional<pack::FilteredEntry> entry = pack::ApplyFilterRuns(data.data(), data.size(), runs);
  ASSERT_TRUE(entry.has_value());
  MixedEncoder encoder(3, {6, 1});
  const std::vector<uint8_t> packed =
      encoder.EncodeEntry(entry->data.data(), entry->data.size(), false, GetParam().pieces, entry->definitions);
  EXPECT_TRUE(DecodeStream(packed, data.size()) == data);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, MixedBlocksFiltered,
    ::testing::Values(PieceCase{"LzPpmLz", {{100000, BlockKind::kLz}, {100000, BlockKind::kPpm}, {100000, BlockKind::kLz}}},
                      PieceCase{"PpmLzPpm", {{100000, BlockKind::kPpm}, {100000, BlockKind::kLz}, {100000, BlockKind::kPpm}}},
                      PieceCase{"PpmOnly", {{300000, BlockKind::kPpm}}},
                      // A piece boundary inside a filtered range, and one right at a range's start.
                      PieceCase{"SplitRanges", {{50000, BlockKind::kPpm}, {160000, BlockKind::kLz}, {90000, BlockKind::kPpm}}}),
    [](const ::testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.name); });

}  // namespace
