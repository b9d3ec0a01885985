// Entries of a solid run: the window, recent distances, last match and tables carry over;
// block-end bits decide whether the next entry starts with tables; a non-solid entry starts
// from a full reset. A decoder that drops or keeps the wrong state misdecodes entry two.
#include <gtest/gtest.h>

#include "tests/unit/lz_decoder/lz_test_model.h"
#include "tests/unit/lz_decoder/lz_test_stream.h"

using namespace lztest;

namespace {

std::vector<uint8_t> LetterHeavyLengthsForSolid() {
  std::vector<uint8_t> l = EveryCodeLengths();
  for (int c = 'a'; c <= 'z'; c++) l[c] = 6;
  for (int c = 128; c < 256; c++) l[c] = 0;
  return l;
}

struct SolidRun {
  MemoryIo io;
  LzDecoder decoder{&io};
  SolidRun() { EXPECT_TRUE(decoder.AllocateWindow()); }
  std::string Entry(const std::vector<uint8_t>& stream, int64_t size, bool solid) {
    io.NextEntry(stream);
    decoder.SetExpectedSize(size);
    decoder.DecodeEntry(29, solid);
    return AsText(io.output);
  }
};

}  // namespace

TEST(SolidContinuation, SecondEntryGoesOnWithTablesAndWindow) {
  LzStreamWriter w;
  ExpectedOutput expect;
  w.Tables(EveryCodeLengths(), false);
  w.Literals("hello ");
  for (char c : std::string("hello ")) expect.Literal(uint8_t(c));
  w.Main(271); w.Dist(5); w.bits.Put(0, 1);  // 3 at 7: starts before the output (zeros)
  expect.Match(3, 7);
  w.EndOfEntry(false);                       // 00: the next entry has no table header
  std::vector<uint8_t> first = w.Finish();

  w.bits = BitWriter();
  w.Literals("w");
  expect.Literal('w');
  w.Main(273); w.Dist(6); w.bits.Put(1, 2);  // length 2 + 3 = 5 at 8 + 1 + 1 = 10: "hello"
  expect.Match(5, 10);
  w.Main(258);                               // and once more
  expect.Match(5, 10);
  w.EndOfEntry(false);
  std::vector<uint8_t> second = w.Finish();

  SolidRun run;
  EXPECT_EQ(run.Entry(first, 9, false), std::string("hello \0he", 9));
  EXPECT_EQ(run.Entry(second, 11, true), AsText(expect.bytes).substr(9));
  EXPECT_EQ(AsText(expect.bytes).substr(9), std::string("whello \0hew", 11));
}

TEST(SolidContinuation, BitsZeroOneMakeTheNextEntryReadTables) {
  LzStreamWriter w;
  w.Tables(EveryCodeLengths(), false);
  w.Literals("one");
  w.EndOfEntry(true);  // 01
  std::vector<uint8_t> first = w.Finish();

  w.bits = BitWriter();
  w.Tables(LetterHeavyLengthsForSolid(), true);
  w.Literals("two");
  w.EndOfEntry(false);
  std::vector<uint8_t> second = w.Finish();

  SolidRun run;
  EXPECT_EQ(run.Entry(first, 3, false), "one");
  EXPECT_EQ(run.Entry(second, 3, true), "two");
}

TEST(SolidContinuation, RecentDistancesAndLastMatchCarryOver) {
  LzStreamWriter w;
  ExpectedOutput expect;
  w.Tables(EveryCodeLengths(), false);
  for (uint32_t i = 0; i < 64; i++) { w.Main(NoiseByte(i)); expect.Literal(NoiseByte(i)); }
  w.Main(272); w.Dist(10); w.Low(3);  // 4 at 36
  expect.Match(4, 36);
  w.Main(263); w.bits.Put(2, 2);      // 2 at 3
  expect.Match(2, 3);
  w.EndOfEntry(false);
  std::vector<uint8_t> first = w.Finish();
  size_t first_size = expect.bytes.size();

  w.bits = BitWriter();
  w.Main(258);               // 2 at 3 again
  expect.Match(2, 3);
  w.Main(260); w.Rep(4);     // recent[1] = 36, length 4 + 2
  expect.Match(6, 36);
  w.EndOfEntry(false);
  std::vector<uint8_t> second = w.Finish();

  SolidRun run;
  std::string one = run.Entry(first, int64_t(first_size), false);
  std::string two = run.Entry(second, int64_t(expect.bytes.size() - first_size), true);
  EXPECT_EQ(one + two, AsText(expect.bytes));
}

TEST(SolidContinuation, NonSolidEntryForgetsTheLastMatch) {
  LzStreamWriter w;
  w.Tables(EveryCodeLengths(), false);
  w.Literals("abcd");
  w.Main(271); w.Dist(3); w.bits.Put(0, 0);  // 3 at 4
  w.EndOfEntry(false);
  std::vector<uint8_t> first = w.Finish();

  LzStreamWriter fresh;
  fresh.Tables(EveryCodeLengths(), false);
  fresh.Main(258);  // nothing: the last match was reset
  fresh.Literals("z");
  fresh.EndOfEntry(false);

  SolidRun run;
  EXPECT_EQ(run.Entry(first, 7, false), "abcdabc");
  EXPECT_EQ(run.Entry(fresh.Finish(), 1, false), "z");
}
