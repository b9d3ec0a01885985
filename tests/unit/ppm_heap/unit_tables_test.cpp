// Block size classes: a wrong class changes when the model runs out of memory, which the
// stream format depends on.
#include <gtest/gtest.h>

#include "unpack/ppm_sub_allocator.h"

// Sizes step by 1 up to 4, by 2 up to 12, by 3 up to 24, then by 4 up to 128: 4 + 4 + 4 + 26 = 38
// classes.
TEST(PpmUnitTables, SizeClasses) {
  const uint8_t expected[kPpmIndexCount] = {1,  2,  3,  4,  6,  8,  10, 12, 15, 18, 21,  24,  28,
                                            32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72,  76,  80,
                                            84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 128};
  for (uint32_t i = 0; i < kPpmIndexCount; i++) EXPECT_EQ(kPpmUnits.index_to_units[i], expected[i]) << i;
}

TEST(PpmUnitTables, SmallestClassThatFits) {
  struct Case { uint32_t units, index; };
  const Case cases[] = {{1, 0}, {4, 3}, {5, 4}, {6, 4}, {7, 5}, {12, 7}, {13, 8}, {15, 8},
                        {16, 9}, {25, 12}, {28, 12}, {29, 13}, {127, 37}, {128, 37}};
  // units_to_index is indexed by units - 1, so a request of n units reads entry n - 1.
  for (const Case& c : cases) EXPECT_EQ(kPpmUnits.units_to_index[c.units - 1], c.index) << c.units;
  // For every size from 1 to 128, the class chosen must hold at least n units and the class below
  // it fewer, which makes it the smallest fit.
  for (uint32_t n = 1; n <= kPpmMaxBlockUnits; n++) {
    uint32_t i = kPpmUnits.units_to_index[n - 1];
    EXPECT_GE(kPpmUnits.index_to_units[i], n);
    if (i > 0) {
      EXPECT_LT(kPpmUnits.index_to_units[i - 1], n);
    }
  }
}
