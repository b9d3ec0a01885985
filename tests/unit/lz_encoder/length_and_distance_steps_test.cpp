// Off-by-one faults in the length and distance tables and in the choice of match form:
// the length bonus at 0x2000 and 0x40000, the short-match reach, the repeat-length range,
// the distance slots' bases, and what the recent distances do after each form.
#include <gtest/gtest.h>

#include <cstdint>

#include "pack/lz_format.h"
#include "pack/lz_symbols.h"

namespace {

TEST(LzSlots, DistanceSlotBasesAndBitsFollowTheLayout) {
  struct Case {
    int slot;
    uint32_t base;
    int bits;
  };
  const Case cases[] = {{0, 0, 0},        {3, 3, 0},        {4, 4, 1},        {6, 8, 2},
                        {9, 24, 3},       {10, 32, 4},      {32, 65536, 15},  {33, 98304, 15},
                        {34, 131072, 16}, {47, 983040, 16}, {48, 1048576, 18}, {59, 3932160, 18}};
  for (const Case& c : cases) {
    EXPECT_EQ(kDistanceSlots.base[c.slot], c.base) << c.slot;
    EXPECT_EQ(kDistanceSlots.bits[c.slot], c.bits) << c.slot;
    EXPECT_EQ(lz::DistanceSlot(c.base + 1), c.slot);
    EXPECT_EQ(lz::DistanceSlot(c.base + (1u << c.bits)), c.slot);
  }
  EXPECT_EQ(kDistanceSlots.base[59] + 1 + (1u << 18) - 1, kWindowSize);
}

TEST(LzSlots, EveryDistanceFindsTheSlotWhoseRangeHoldsIt) {
  int slot = 0;
  for (uint32_t distance = 1; distance <= kWindowSize; ++distance) {
    while (distance - 1 >= kDistanceSlots.base[slot] + (1u << kDistanceSlots.bits[slot])) ++slot;
    if (lz::DistanceSlot(distance) != slot) {
      ADD_FAILURE() << "distance " << distance << " gives slot " << lz::DistanceSlot(distance)
                    << ", its range is slot " << slot;
      return;
    }
  }
  EXPECT_EQ(slot, kDistanceAlphabetSize - 1);
}

struct FormCase {
  uint32_t length;
  uint32_t distance;
  int main;          // -1: no form carries it
  uint32_t length_extra;
  int slot;
  uint32_t distance_extra;
};

TEST(LzMatchForms, FreshHistory) {
  const FormCase cases[] = {
      {2, 1, 263, 0, 0, 0},          // short: base 0, 2 bits
      {2, 256, 270, 0, 0, 63},       // short: base 192, 6 bits all ones
      {2, 257, -1, 0, 0, 0},         // beyond short reach, too short for a long match
      {3, 1, 271, 0, 0, 0},          // long: length 3 + 0, slot 0
      {3, 0x1FFF, 271, 0, 25, 0x1FFE - 6144},
      {3, 0x2000, -1, 0, 0, 0},      // one length step is given back from here on
      {4, 0x2000, 271, 0, 25, 2047},  // offset 8191: still slot 25
      {4, 0x40000, -1, 0, 0, 0},     // and a second one from here
      {5, 0x40000, 271, 0, 35, 65535},
      {258, 0x1FFF, 298, 31, 25, 0x1FFE - 6144},
      {259, 0x1FFF, -1, 0, 0, 0},
      {260, 0x40000, 298, 31, 35, 65535},
      {12, 100, 279, 1, 13, 3},  // 12 - 3 = 9: slot 8 (base 8) + 1; offset 99: slot 13 (base 96) + 3
      {6, lz::kMaxDistance, 272, 0, 59, lz::kMaxDistance - 1 - 3932160},  // 6 - 5 = 1
      {6, kWindowSize, -1, 0, 0, 0},  // kept one byte inside the window
  };
  for (const FormCase& c : cases) {
    lz::DistanceHistory history;
    SCOPED_TRACE(testing::Message() << "length " << c.length << " distance " << c.distance);
    if (c.main < 0) {
      EXPECT_FALSE(lz::MatchIsCodable(history, c.length, c.distance));
      continue;
    }
    const lz::Symbol symbol = lz::CodeMatch(history, c.length, c.distance);
    EXPECT_EQ(symbol.main, c.main);
    if (c.main >= int{kFirstLongSymbol}) {
      EXPECT_EQ(symbol.length_extra, c.length_extra);
      EXPECT_EQ(symbol.slot, c.slot);
    }
    EXPECT_EQ(symbol.distance_extra, c.distance_extra);
    EXPECT_EQ(history.recent[0], c.distance);
    EXPECT_EQ(history.last_length, c.length);
  }
}

TEST(LzMatchForms, HistoryMovesAsTheDecoderMovesIt) {
  lz::DistanceHistory history;
  lz::CodeMatch(history, 10, 1000);
  lz::CodeMatch(history, 10, 2000);
  lz::CodeMatch(history, 2, 50);     // short: pushed
  lz::CodeMatch(history, 20, 3000);  // long: pushed
  EXPECT_EQ(history.recent, (std::array<uint32_t, 4>{3000, 50, 2000, 1000}));

  // The same match again is symbol 258, which moves nothing.
  EXPECT_EQ(lz::CodeMatch(history, 20, 3000).main, kLastMatchSymbol);
  EXPECT_EQ(history.recent, (std::array<uint32_t, 4>{3000, 50, 2000, 1000}));

  // Distance 2000 at index 2: symbol 261, moved to the front, the others shift up.
  const lz::Symbol repeat = lz::CodeMatch(history, 257, 2000);
  EXPECT_EQ(repeat.main, 261);
  EXPECT_EQ(repeat.slot, 27);  // 257 - 2 = 255: base 224, 5 bits
  EXPECT_EQ(repeat.length_extra, 31);
  EXPECT_EQ(history.recent, (std::array<uint32_t, 4>{2000, 3000, 50, 1000}));
  EXPECT_EQ(history.last_distance, 2000u);

  // 258 bytes at a recent distance go as a long match (repeats carry at most 257).
  EXPECT_EQ(lz::CodeMatch(history, 258, 1000).main, 298);
  EXPECT_EQ(history.recent, (std::array<uint32_t, 4>{1000, 2000, 3000, 50}));

  // Length 2 at a recent distance beyond the short reach is still a repeat match.
  EXPECT_EQ(lz::CodeMatch(history, 2, 3000).main, 261);
}

}  // namespace
