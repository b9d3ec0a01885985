// New tables inside an entry: delta coding against the stored lengths (bit 14), the
// forgetting of old lengths without it, the repeat and zero-run length symbols, a
// code-length code with 15-bit codes, and the low-offset state reset at every table read.
#include <gtest/gtest.h>

#include "tests/unit/lz_decoder/lz_test_model.h"
#include "tests/unit/lz_decoder/lz_test_stream.h"

using namespace lztest;

namespace {

// A second set of lengths unlike EveryCodeLengths: literals 'a'..'z' short, others long or
// absent, so codes of one set read with the other decode different symbols.
std::vector<uint8_t> LetterHeavyLengths() {
  std::vector<uint8_t> l = EveryCodeLengths();
  for (int c = 0; c < 256; c++) l[c] = (c >= 'a' && c <= 'z') ? 5 : (c < 128 ? 12 : 0);
  l[256] = 5;
  l[271] = 6;
  return l;
}

}  // namespace

TEST(TableDeltaCoding, NewBlockWithDeltaCodedLengths) {
  for (LengthCoding coding : {LengthCoding::kPlain, LengthCoding::kRuns}) {
    LzStreamWriter w;
    w.Tables(EveryCodeLengths(), false, coding);
    w.Literals("first ");
    w.EndOfBlockNewTables();
    w.Tables(LetterHeavyLengths(), true, coding);
    w.Literals("second");
    w.EndOfBlockNewTables();
    // Back again, also delta-coded: every main length changes once more.
    w.Tables(EveryCodeLengths(), true, coding);
    w.Literals(" THIRD");
    w.EndOfEntry(false);
    EXPECT_EQ(AsText(DecodeOne(w.Finish(), 18)), "first second THIRD");
  }
}

TEST(TableDeltaCoding, TablesWithoutBit14ForgetOldLengths) {
  LzStreamWriter w;
  w.Tables(LetterHeavyLengths(), false);
  w.Literals("abc");
  w.EndOfBlockNewTables();
  w.Tables(EveryCodeLengths(), false, LengthCoding::kPlain);
  w.Literals("XYZ");
  w.EndOfEntry(false);
  EXPECT_EQ(AsText(DecodeOne(w.Finish(), 6)), "abcXYZ");
}

TEST(TableDeltaCoding, CodeLengthCodeWithFifteenBitCodes) {
  // Symbols 13 and 14 get 15-bit codes (sent as 15 then 0); 15..17 are a zero run (15, 1),
  // so the lengths go without repeat symbols.
  std::vector<uint8_t> cl = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15, 0, 0, 0, 3, 2};
  std::vector<uint8_t> lengths = EveryCodeLengths();
  lengths['q'] = 13;  // sent as symbol 13
  lengths['r'] = 14;  // sent as symbol 14
  lengths[256] = 4;
  LzStreamWriter w;
  w.Tables(lengths, false, LengthCoding::kPlain, cl);
  w.Literals("qr!");
  w.EndOfEntry(false);
  EXPECT_EQ(AsText(DecodeOne(w.Finish(), 3)), "qr!");
}

TEST(TableDeltaCoding, LowOffsetStateResetsAtTableRead) {
  LzStreamWriter w;
  ExpectedOutput expect;
  w.Tables(EveryCodeLengths(), false);
  for (uint32_t i = 0; i < 100; i++) { w.Main(NoiseByte(i)); expect.Literal(NoiseByte(i)); }
  w.Main(271); w.Dist(10); w.Low(9);   // 32 + 1 + 9; previous low offset 9
  expect.Match(3, 42);
  w.Main(271); w.Dist(10); w.Low(16);  // 42 again, 15 repeats pending
  expect.Match(3, 42);
  w.EndOfBlockNewTables();
  w.Tables(EveryCodeLengths(), true);
  // After the table read the repeats are gone and the previous low offset is 0:
  // the low-offset symbol is read, and 16 adds 0.
  w.Main(271); w.Dist(10); w.Low(16);
  expect.Match(3, 33);
  w.EndOfEntry(false);
  EXPECT_EQ(DecodeOne(w.Finish(), int64_t(expect.bytes.size())), expect.bytes);
}
