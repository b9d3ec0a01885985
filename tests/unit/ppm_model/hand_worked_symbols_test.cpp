// Symbols decoded from hand-worked streams: the root context with 256 symbols of frequency
// 1 (total 257), the second symbol after the first one's frequency grew by 4, a binary
// context built for the repeated symbol, an escape from it to the masked root, and an
// escape from the root itself, which only damaged data can ask for.
//
// Intervals, worked out from the model's rules (low, high of scale):
//   'A' in the fresh root:                  65, 66 of 257
//   'A' again ('A' now 5, sorted after 63): 64, 69 of 261
//   the binary context {'A', 10} after "AA": p = 16384 - 0x6632 / 11 = 14006 of 16384
//     (row 10 - 1; column 0 + 6 + 8 + 16 + 32 for: no hit, a 256-symbol parent, 'A' after
//     'A', and a negative run)
//   its escape:                             14006, 16384 of 16384
//   'B' in the root with 'A' masked:        65, 66 of 256 (255 states and an escape of 1)
//   an escape from the fresh root:          256, 257 of 257
// After "AAB" the binary context {'A'} has gained 'B' (UpdateModel promotes it: 'A' 10 -> 20,
// total 20 + 2 (escape estimate for p = 13897) + 1; 'B' gets 5 and the total 28), and the
// root holds 'A' 9 at index 63 and 'B' 5 (total 269):
//   'A' in the root:                        63, 72 of 269, which leads to the promoted context
//   'A' there (top edge):                   19, 20 of 28
//   'B' there (top and bottom edge):        24, 25 and 20, 21 of 28
// After "AABAA" the order-2 context "AA" is {'B' 1} below {'A' 24, 'B' 5} (total 32):
//   its escape: p = 16384 - 0x48F3 / 2 = 7047 (row 0; column 1 + 2 + 8 + 16 + 32 for a hit
//   last time, a 2-symbol parent, 'A' before, 'B' >= 0x40, a negative run): 7047, 16384
//   then {'A'} in the parent, escape estimated by SEE cell [0][1 + 8] (sum 80, shift 3):
//   10, so 'A' is 0, 24 of 34 (top edge), and the escape 24, 34 of 34 (bottom edge), after
//   which the root with 'A' and 'B' masked (254 of 255) gives symbol 0: 0, 1 of 255
// and coded with the carry-less coder into the bytes below (edges: the code value at the
// interval's start or just below its end, so a total off by one changes the symbol).
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/ppm_model/ppm_test_input.h"
#include "unpack/ppm_model.h"

using ppmtest::MemoryInput;

namespace {

// Order 6, 1 MB.
std::vector<uint8_t> Block(std::vector<uint8_t> code) {
  const uint8_t header[] = {0xA5, 0x00};
  code.insert(code.begin(), header, header + sizeof header);
  return code;
}

std::vector<int> DecodeSome(const std::vector<uint8_t>& stream, int count) {
  MemoryInput in(stream);
  PpmModel model;
  int escape = 2;
  EXPECT_TRUE(model.InitFromStream(in.reader, escape));
  std::vector<int> out;
  for (int i = 0; i < count; i++) out.push_back(model.DecodePpmByte());
  return out;
}

}  // namespace

TEST(PpmHandWorkedSymbols, RootThenBinaryContext) {
  EXPECT_EQ(DecodeSome(Block({0x40, 0xFD, 0xC8, 0x3F}), 3), (std::vector<int>{'A', 'A', 'A'}));
}

TEST(PpmHandWorkedSymbols, EscapeFromTheBinaryContextToTheMaskedRoot) {
  EXPECT_EQ(DecodeSome(Block({0x41, 0x02, 0x04, 0x90, 0xFE, 0x00}), 3), (std::vector<int>{'A', 'A', 'B'}));
}

TEST(PpmHandWorkedSymbols, PromotedBinaryContext) {
  struct Case { std::vector<uint8_t> code; std::vector<int> symbols; };
  const Case cases[] = {
      {{0x41, 0x02, 0x04, 0xBF, 0x99, 0x39, 0xA0, 0xFF}, {'A', 'A', 'B', 'A', 'B'}},
      {{0x41, 0x02, 0x04, 0xBE, 0x8B, 0x49, 0xB3, 0xFF}, {'A', 'A', 'B', 'A', 'A'}},
      {{0x41, 0x02, 0x04, 0xBE, 0x8B, 0x49, 0xB4, 0x00}, {'A', 'A', 'B', 'A', 'B'}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSome(Block(c.code), 5), c.symbols);
}

TEST(PpmHandWorkedSymbols, EscapeEstimatedBySee) {
  struct Case { std::vector<uint8_t> code; std::vector<int> symbols; };
  const Case cases[] = {
      {{0x41, 0x02, 0x04, 0xBD, 0xD6, 0x19, 0xB9, 0xFF}, {'A', 'A', 'B', 'A', 'A', 'A'}},
      {{0x41, 0x02, 0x04, 0xBD, 0xD6, 0x19, 0xBA, 0x00, 0x00}, {'A', 'A', 'B', 'A', 'A', 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSome(Block(c.code), 6), c.symbols);
}

TEST(PpmHandWorkedSymbols, FirstSymbolsOfTheRoot) {
  // Symbol s of the fresh root starts at s * 0xFF00FF.
  for (uint32_t s : {0u, 1u, 0x7Fu, 0xFFu}) {
    uint32_t code = s * 0xFF00FFu;
    EXPECT_EQ(DecodeSome(Block({uint8_t(code >> 24), uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code)}), 1),
              std::vector<int>{int(s)});
  }
}

TEST(PpmHandWorkedSymbols, EscapeFromTheRootIsDamage) {
  MemoryInput in(Block({0xFF, 0x00, 0xFF, 0x00, 0x00}));
  PpmModel model;
  int escape = 2;
  ASSERT_TRUE(model.InitFromStream(in.reader, escape));
  EXPECT_EQ(model.DecodePpmByte(), -1);
  // The model stays unusable: nothing more decodes, a continuation is refused ...
  EXPECT_EQ(model.DecodePpmByte(), -1);
  MemoryInput more({0x80, 0x40, 0xBF, 0x40, 0xBF});
  EXPECT_FALSE(model.InitFromStream(more.reader, escape));
  // ... until a new model starts.
  MemoryInput fresh(Block({0x40, 0xBF, 0x40, 0xBF}));
  ASSERT_TRUE(model.InitFromStream(fresh.reader, escape));
  EXPECT_EQ(model.DecodePpmByte(), 'A');
}

TEST(PpmHandWorkedSymbols, ContinuationKeepsTheStatistics) {
  // "AA" in one block, then a continuation: its first symbol is decoded in the binary
  // context of "AA" (only a fresh range decoder), so the 'A' interval is [0, 14006).
  MemoryInput in({0xA5, 0x00, 0x40, 0xFD, 0xC8, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00});
  PpmModel model;
  int escape = 2;
  ASSERT_TRUE(model.InitFromStream(in.reader, escape));
  EXPECT_EQ(model.DecodePpmByte(), 'A');
  EXPECT_EQ(model.DecodePpmByte(), 'A');
  // The first block's coder has read exactly its four bytes.
  ASSERT_TRUE(model.InitFromStream(in.reader, escape));
  EXPECT_EQ(model.DecodePpmByte(), 'A');
}
