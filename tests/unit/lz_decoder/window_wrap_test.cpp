// Output larger than the 4 MB window: flushes, matches whose source or destination crosses
// the window end, a window filled up to exactly the longest match (which must not make a
// full window look empty), and the expected-size cut in the middle of a flush.
#include <gtest/gtest.h>

#include <random>

#include "tests/unit/lz_decoder/lz_test_matches.h"

using namespace lztest;

namespace {

constexpr uint32_t kWindow = 0x400000;

// Random literals and matches until the output holds at least `until` bytes.
void Grow(LzStreamWriter& w, ExpectedOutput& expect, std::mt19937& rng, size_t until) {
  while (expect.bytes.size() < until) {
    if (expect.bytes.size() < 300 || rng() % 4 == 0) {
      uint8_t c = uint8_t(rng());
      w.Main(c);
      expect.Literal(c);
      continue;
    }
    uint32_t reach = uint32_t(std::min<size_t>(expect.bytes.size(), kWindow));
    uint32_t distance = 1 + (rng() % 2 ? rng() % reach : rng() % std::min<uint32_t>(reach, 64));
    uint32_t min_length = 3 + (distance >= 0x2000) + (distance >= 0x40000);
    EmitLongMatch(w, expect, min_length + rng() % (258 - 3), distance);
  }
}

struct Stream {
  LzStreamWriter w;
  ExpectedOutput expect;
  Stream() { w.Tables(EveryCodeLengths(), false); }
};

}  // namespace

TEST(WindowWrap, MatchesAcrossSeveralWindowPasses) {
  std::mt19937 rng(7);
  Stream s;
  Grow(s.w, s.expect, rng, 2 * kWindow + 12345);
  s.w.EndOfEntry(false);
  std::vector<uint8_t> stream = s.w.Finish();
  std::vector<uint8_t> out = DecodeOne(stream, int64_t(s.expect.bytes.size()));
  ASSERT_EQ(out.size(), s.expect.bytes.size());
  EXPECT_TRUE(out == s.expect.bytes);

  // The same stream cut at a size that falls inside a flush: exactly that many bytes.
  const int64_t cut = int64_t(kWindow) + 777;
  out = DecodeOne(stream, cut);
  ASSERT_EQ(out.size(), size_t(cut));
  EXPECT_TRUE(std::equal(out.begin(), out.end(), s.expect.bytes.begin()));
}

TEST(WindowWrap, LongestMatchIntoExactlyThatMuchRoom) {
  // Before the first flush the free room is window size minus the output. With exactly
  // 260 bytes left (or 261 and a literal first), a 260-byte match fills the window to the
  // last byte; the data must still be flushed in full rather than taken for an empty window.
  for (uint32_t literals_first : {0u, 1u, 2u}) {
    std::mt19937 rng(11);
    Stream s;
    Grow(s.w, s.expect, rng, kWindow - 260 - 600);
    while (s.expect.bytes.size() < kWindow - 260 - literals_first) {
      uint8_t c = uint8_t(rng());
      s.w.Main(c);
      s.expect.Literal(c);
    }
    for (uint32_t i = 0; i < literals_first; i++) { s.w.Main('L'); s.expect.Literal('L'); }
    EmitLongMatch(s.w, s.expect, 260, 0x40000);
    Grow(s.w, s.expect, rng, s.expect.bytes.size() + 5000);
    s.w.EndOfEntry(false);
    std::vector<uint8_t> out = DecodeOne(s.w.Finish(), int64_t(s.expect.bytes.size()));
    ASSERT_EQ(out.size(), s.expect.bytes.size()) << literals_first;
    EXPECT_TRUE(out == s.expect.bytes) << literals_first;
  }
}

TEST(WindowWrap, LiteralOnlyEntryIsWrittenInOneFlush) {
  struct CountingIo : MemoryIo {
    int writes = 0;
    void WriteUnpacked(const uint8_t* b, size_t n) override { writes++; MemoryIo::WriteUnpacked(b, n); }
  } io;
  Stream s;
  for (uint32_t i = 0; i < 100000; i++) { s.w.Main(NoiseByte(i)); s.expect.Literal(NoiseByte(i)); }
  s.w.EndOfEntry(false);
  io.input = s.w.Finish();
  io.max_piece = 1000;  // many small reads
  LzDecoder decoder(&io);
  ASSERT_TRUE(decoder.AllocateWindow());
  decoder.SetExpectedSize(100000);
  decoder.DecodeEntry(36, false);
  EXPECT_EQ(io.writes, 1);
  EXPECT_TRUE(io.output == s.expect.bytes);
}
