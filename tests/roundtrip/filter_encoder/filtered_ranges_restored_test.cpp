// Each filter kind on synthetic data shaped for it: the decoder's filter, run from a
// real stream, must give back the input exactly, wherever the ranges lie and however
// many there are (new filters, reused ones, changed lengths and parameters).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/roundtrip/filter_encoder/filter_round_trip.h"
#include "tests/support/random_bytes.h"

namespace {

using pack::FilterKind;
using pack::FilterRun;

// Bytes with x86-like CALLs and JMPs (relative targets near and far, negative and
// positive, some past the 16 MB edges) among noise.
std::vector<uint8_t> CodeLike(size_t size, uint32_t seed) {
  // Starts from noise, then writes CALL or JMP opcodes every 7 to 46 bytes; a step of at least 7
  // keeps each 4-byte operand clear of the next opcode.
  std::vector<uint8_t> bytes = RandomBytes(size, seed);
  std::mt19937 rng(seed + 1);
  for (size_t i = 0; i + 5 < size; i += 7 + rng() % 40) {
    bytes[i] = (rng() % 3 == 0) ? 0xE9 : 0xE8;
    // The target is near, back toward the buffer start, just under 16 MB, or any 32-bit value,
    // copied in host byte order.
    const int32_t targets[] = {static_cast<int32_t>(rng() % 5000) - 2500, -static_cast<int32_t>(i) - 3,
                               0x1000000 - 2, static_cast<int32_t>(rng())};
    const int32_t t = targets[rng() % 4];
    std::memcpy(&bytes[i + 1], &t, 4);
  }
  return bytes;
}

// x86-64-like bytes: RIP-relative MOV/LEA (REX 48 or 4C, opcode 8B or 8D, ModRM with
// mod 00 and r/m 101) among CALLs, some overlapping each other's operands.
std::vector<uint8_t> Code64Like(size_t size, uint32_t seed) {
  // Overlays REX, opcode and ModRM triples every 5 to 34 bytes from offset 3, which can land on
  // CALL operands written by CodeLike.
  std::vector<uint8_t> bytes = CodeLike(size, seed);
  std::mt19937 rng(seed + 2);
  for (size_t i = 3; i + 7 < size; i += 5 + rng() % 30) {
    bytes[i] = (rng() % 2) ? 0x48 : 0x4C;
    bytes[i + 1] = (rng() % 2) ? 0x8B : 0x8D;
    // 0x05 | reg << 3 keeps mod 00 and r/m 101 with a random reg field; for example, reg 2 gives
    // 0x15.
    bytes[i + 2] = static_cast<uint8_t>(0x05 | ((rng() % 8) << 3));
  }
  return bytes;
}

// Smooth signals: slowly changing multi-channel samples, 16-bit sound, picture lines.
std::vector<uint8_t> Smooth(size_t size, uint32_t channels, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    // Integer division gives every channel of a frame the same t. Each channel has its own period,
    // 20 plus its index, plus up to 4 of noise, so values stay within 28 to 232.
    const double t = static_cast<double>(i / channels);
    bytes[i] = static_cast<uint8_t>(128 + 100 * std::sin(t / (20.0 + i % channels)) + rng() % 5);
  }
  return bytes;
}

// One round-trip case: the input bytes and the filter runs to apply to them.
struct Case {
  const char* name;
  std::vector<uint8_t> data;
  std::vector<FilterRun> runs;
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"e8 whole", CodeLike(100000, 1), {{FilterKind::kE8, 0, 100000}}});
  cases.push_back({"e8e9 at an offset, two runs, reused with a new length",
                   CodeLike(300000, 2),
                   {{FilterKind::kE8E9, 1000, 150000}, {FilterKind::kE8E9, 151000, 120000}}});
  // Blocks of 5 and 4 bytes, about the length of one CALL, next to an ordinary run.
  cases.push_back({"e8 block of five bytes and of four", CodeLike(2000, 3),
                   {{FilterKind::kE8, 10, 5}, {FilterKind::kE8, 100, 4}, {FilterKind::kE8, 500, 1500}}});
  cases.push_back({"e8 longest block", CodeLike(0x3C000 + 100, 4), {{FilterKind::kE8, 50, pack::kMaxCodeFilterBlock}}});
  // Random bytes; the two runs end exactly at the data's end (32 + 40000 = 40032, + 9968 = 50000).
  cases.push_back({"itanium", RandomBytes(50000, 5), {{FilterKind::kItanium, 32, 40000}, {FilterKind::kItanium, 40032, 9968}}});
  // Channel counts are 4, 1 and 3; the third run starts at an odd offset, after an unfiltered gap
  // from 120000.
  cases.push_back({"delta channel counts", Smooth(260000, 4, 6),
                   {{FilterKind::kDelta, 0, 60000, 4}, {FilterKind::kDelta, 60000, 60000, 1},
                    {FilterKind::kDelta, 130001, pack::kMaxMediaFilterBlock, 3}}});
  // Line widths are given in bytes: 900 (300 pixels) for 100 lines = 90000, then 600 for 99 lines
  // = 59400, with the red position at 0 and then at 2.
  cases.push_back({"rgb lines, red at 0 and 2", Smooth(150000, 3, 7),
                   {{FilterKind::kRgb, 0, 3 * 300 * 100, 3 * 300, 0}, {FilterKind::kRgb, 90000, 3 * 200 * 99, 600, 2}}});
  // The audio runs end exactly at the data's end: 100000 + 100001 = 200001, + 49999 = 250000.
  cases.push_back({"audio stereo 16-bit and odd channel counts", Smooth(250000, 4, 8),
                   {{FilterKind::kAudio, 0, 100000, 4}, {FilterKind::kAudio, 100000, 100001, 3},
                    {FilterKind::kAudio, 200001, 49999, 1}}});
  // Two filters cover the same bytes, 7 to 200007, so one transform's output is the other's input.
  cases.push_back({"rip-relative chained after e8e9, interpreted", Code64Like(300000, 13),
                   {{FilterKind::kE8E9, 7, 200000}, {FilterKind::kRipRelative, 7, 200000},
                    {FilterKind::kRipRelative, 200007, 99993}}});
  cases.push_back({"word delta, interpreted", Smooth(200000, 4, 9),
                   {{FilterKind::kWordDelta, 3, 100000, 4}, {FilterKind::kWordDelta, 100003, 99997, 2}}});
  // Eight runs back to back from 0 to 600000 on code-like data, so the media filters also meet
  // bytes not shaped for them.
  cases.push_back({"every kind in one entry", CodeLike(600000, 10),
                   {{FilterKind::kE8, 0, 100000},
                    {FilterKind::kDelta, 100000, 50000, 2},
                    {FilterKind::kWordDelta, 150000, 50000, 6},
                    {FilterKind::kE8, 200000, 100000},
                    {FilterKind::kRgb, 300000, 90000, 300, 0},
                    {FilterKind::kAudio, 390000, 50000, 2},
                    {FilterKind::kItanium, 440000, 60000},
                    {FilterKind::kE8E9, 500000, 100000}}});
  return cases;
}

TEST(FilteredRangesRestored, EachKindRoundTripsThroughTheDecoder) {
  for (const Case& c : Cases()) {
    // Each case is packed at levels 1 and 5, and the decoder is given the original size.
    for (int level : {1, 5}) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      const std::optional<pack::FilteredEntry> entry = pack::ApplyFilterRuns(c.data.data(), c.data.size(), c.runs);
      ASSERT_TRUE(entry.has_value());
      // One definition is expected per run, even where a kind repeats.
      ASSERT_EQ(entry->definitions.size(), c.runs.size());
      EXPECT_NE(entry->data, c.data);  // the transforms did change the bytes
      const std::vector<uint8_t> unpacked = DecodeStream(PackFiltered(*entry, level), c.data.size());
      ASSERT_EQ(unpacked.size(), c.data.size());
      EXPECT_TRUE(unpacked == c.data);
    }
  }
}

TEST(FilteredRangesRestored, RunsThatTheDecoderCouldNotRebuildAreRefused) {
  const std::vector<uint8_t> data = RandomBytes(400000, 11);
  // Each set must yield no entry: sizes over the limits, an overlap (100 to 200 and 150 to 250), a
  // run ending at 400001 past the 400000 bytes, zero length, a 301-byte width, red position 3,
  // zero channels, and three word-delta channels.
  const std::vector<std::vector<FilterRun>> bad = {
      {{FilterKind::kE8, 0, pack::kMaxCodeFilterBlock + 1}},
      {{FilterKind::kDelta, 0, pack::kMaxMediaFilterBlock + 1, 1}},
      {{FilterKind::kE8, 100, 100}, {FilterKind::kE8, 150, 100}},  // overlap
      {{FilterKind::kE8, 399990, 11}},                           // past the end
      {{FilterKind::kE8, 0, 0}},
      {{FilterKind::kRgb, 0, 9000, 301, 0}},                     // width not whole pixels
      {{FilterKind::kRgb, 0, 9000, 300, 3}},
      {{FilterKind::kDelta, 0, 9000, 0}},
      {{FilterKind::kWordDelta, 0, 9000, 3}},
  };
  for (const std::vector<FilterRun>& runs : bad) {
    EXPECT_FALSE(pack::ApplyFilterRuns(data.data(), data.size(), runs).has_value());
  }
}

}  // namespace
