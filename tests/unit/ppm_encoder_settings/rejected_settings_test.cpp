// Bad requests to the PPM encoder are refused with a clear error before anything is
// written: orders and heap sizes the block header cannot carry, piece plans that do not
// cover the entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "pack/ppm_mixed_encoder.h"

namespace {

TEST(BadSettings, OrdersAndHeapsTheHeaderCannotCarry) {
  for (const PpmSettings& settings : {PpmSettings{1, 16}, PpmSettings{17, 16}, PpmSettings{18, 16},
                                      PpmSettings{65, 16}, PpmSettings{6, 0}, PpmSettings{6, 257}}) {
    EXPECT_THROW(PpmEncoder{settings}, std::invalid_argument) << settings.order << ":" << settings.megabytes;
  }
  for (const PpmSettings& settings : {PpmSettings{2, 1}, PpmSettings{16, 256}, PpmSettings{19, 8},
                                      PpmSettings{64, 8}}) {
    EXPECT_NO_THROW(CheckPpmSettings(settings)) << settings.order << ":" << settings.megabytes;
  }
}

TEST(BadPlans, PiecesMustCoverTheEntry) {
  MixedEncoder encoder(3, {6, 1});
  const std::vector<uint8_t> data(100, 'a');
  EXPECT_THROW(encoder.EncodeEntry(data.data(), data.size(), false, {{50, BlockKind::kPpm}}),
               std::invalid_argument);
  EXPECT_THROW(encoder.EncodeEntry(data.data(), data.size(), false,
                                   {{50, BlockKind::kPpm}, {60, BlockKind::kLz}}),
               std::invalid_argument);
}

}  // namespace
