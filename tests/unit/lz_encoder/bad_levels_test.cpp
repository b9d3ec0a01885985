// Levels outside -m1..-m5 are refused with a clear error instead of packing with some
// other setting (level 0, store, belongs to the writer).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "pack/lz_encoder.h"

namespace {

TEST(LzEncoderLevels, OutOfRangeLevelsAreRefused) {
  for (int level : {-1, 0, 6, 99}) {
    try {
      LzEncoder encoder(level);
      ADD_FAILURE() << "level " << level << " accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(std::to_string(level)), std::string::npos) << error.what();
    }
  }
  for (int level = kLzFastestLevel; level <= kLzBestLevel; ++level) EXPECT_EQ(LzEncoder(level).level(), level);
}

}  // namespace
