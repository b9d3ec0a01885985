// Round trips through the independently written decoder: any byte the encoder's stream
// does not give back exactly (a misread table, a wrong length step, a distance off by
// one, a history out of step between entries) shows as a difference here.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pack/lz_encoder.h"
#include "tests/roundtrip/lz_encoder/run_decoder.h"
#include "tests/support/random_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Words from a small vocabulary: text-like data with many matches at many distances.
Bytes WordText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the ", "window ", "match ", "of ", "distance ", "table ",
                                       "\n", "length ", "symbol, ", "block. ", "a ", "entry "};
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    const std::string word = kWords[random() % std::size(kWords)];
    bytes.insert(bytes.end(), word.begin(), word.end());
  }
  bytes.resize(size);
  return bytes;
}

// Records with small fields that vary: binary data with aligned repeats.
Bytes Records(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = (i % 16 < 4) ? static_cast<uint8_t>(i / 16) : (i % 16 < 12 ? 0 : static_cast<uint8_t>(random() % 4));
  }
  return bytes;
}

// 64-byte random records, most of them copies of one 256 * k bytes back: long matches
// whose distances share their low four bits, so runs of the low-offset repeat symbol.
Bytes AlignedCopies(size_t records, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes = RandomBytes(64 * 64, seed);
  while (bytes.size() < records * 64) {
    const size_t back = 256 * (1 + random() % 16);
    const size_t from = bytes.size() - back;
    for (size_t i = 0; i < 64; ++i) bytes.push_back(random() % 8 == 0 ? 0 : bytes[from + i]);
  }
  return bytes;
}

std::vector<Bytes> DecodeRun(const std::vector<Bytes>& packed, const std::vector<size_t>& sizes,
                             const std::vector<bool>& solid) {
  RunDecoder decoder;
  std::vector<Bytes> out;
  for (size_t i = 0; i < packed.size(); ++i) out.push_back(decoder.Decode(packed[i], sizes[i], solid[i]));
  return out;
}

void ExpectRoundTrip(const Bytes& data, int level) {
  LzEncoder encoder(level);
  const Bytes packed = encoder.EncodeEntry(data.data(), data.size(), false);
  const std::vector<Bytes> out = DecodeRun({packed}, {data.size()}, {false});
  ASSERT_EQ(out[0].size(), data.size()) << "level " << level;
  EXPECT_TRUE(out[0] == data) << "level " << level;
}

struct Sample {
  const char* name;
  Bytes data;
};

std::vector<Sample> Samples() {
  Bytes runs(200000, 'x');
  for (size_t i = 100000; i < 100100; ++i) runs[i] = 'y';
  Bytes mixed = WordText(60000, 7);
  const Bytes noise = RandomBytes(20000, 8);
  mixed.insert(mixed.end(), noise.begin(), noise.end());
  const Bytes more = WordText(60000, 9);
  mixed.insert(mixed.end(), more.begin(), more.end());
  // Text and records taking turns after 4 to 70 KB: new tables start one or more splitting
  // segments before the point where the open block's tables stop paying.
  Bytes turns;
  uint32_t seed = 20;
  for (size_t size : {4000, 12000, 20000, 40000, 70000, 9000, 30000}) {
    const Bytes part = seed % 2 == 0 ? WordText(size, seed) : Records(size, seed);
    turns.insert(turns.end(), part.begin(), part.end());
    ++seed;
  }
  return {{"empty", {}},
          {"one byte", {0x41}},
          {"two bytes", {0, 0}},
          {"all byte values", [] { Bytes b(256); for (int i = 0; i < 256; ++i) b[i] = static_cast<uint8_t>(i); return b; }()},
          {"random", RandomBytes(40000, 1)},
          {"text", WordText(60000, 2)},
          {"records", Records(50000, 3)},
          {"long runs", runs},
          {"aligned copies", AlignedCopies(1500, 12)},
          {"text, noise, text (block splits)", mixed},
          {"text and records by turns (table changes moved back)", turns}};
}

class EveryLevel : public testing::TestWithParam<int> {};

TEST_P(EveryLevel, GivesBackEverySample) {
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    ExpectRoundTrip(sample.data, GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(LzEncoderRoundTrip, EveryLevel,
                         testing::Range(kLzFastestLevel, kLzBestLevel + 1));

// More than the window: matches reach across the decoder's window wrap, and past 16 MB
// the encoder's own buffer slides and renumbers its positions.
TEST(LzEncoderRoundTrip, DataLongerThanTheWindowWraps) {
  constexpr size_t kPiece = 1 << 20;
  Bytes data = WordText(kPiece, 4);
  // Each further megabyte is an earlier one (up to 4 MB back) with a few bytes changed,
  // so matches run long, far and across every wrap.
  for (uint32_t i = 1; data.size() < 17 * kPiece; ++i) {
    const size_t from = (i % 4 + 1) * kPiece > data.size() ? 0 : data.size() - (i % 4 + 1) * kPiece;
    Bytes piece(data.begin() + from, data.begin() + from + kPiece);
    for (size_t k = 0; k < piece.size(); k += 4093 + i) piece[k] = static_cast<uint8_t>(i);
    data.insert(data.end(), piece.begin(), piece.end());
  }
  ExpectRoundTrip(data, 1);
}

TEST(LzEncoderRoundTrip, SolidRunContinuesWindowAndTables) {
  std::vector<Bytes> entries = {RandomBytes(30000, 5), RandomBytes(5000, 5), {}, Bytes{'z'},
                                WordText(3000, 6), WordText(40000, 6), Records(20000, 2)};
  for (int level = kLzFastestLevel; level <= kLzBestLevel; ++level) {
    SCOPED_TRACE(level);
    LzEncoder encoder(level);
    std::vector<Bytes> packed;
    std::vector<size_t> sizes;
    std::vector<bool> solid;
    for (size_t i = 0; i < entries.size(); ++i) {
      packed.push_back(encoder.EncodeEntry(entries[i].data(), entries[i].size(), i != 0));
      sizes.push_back(entries[i].size());
      solid.push_back(i != 0);
    }
    // The second entry repeats the start of the first (random bytes, so it has no other
    // matches): with the window continued it is a few matches instead of 5000 literals.
    EXPECT_LT(packed[1].size(), 200u);
    const std::vector<Bytes> out = DecodeRun(packed, sizes, solid);
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_TRUE(out[i] == entries[i]) << "entry " << i;
  }
}

// A non-solid entry after solid ones starts from scratch on both sides.
TEST(LzEncoderRoundTrip, NonSolidEntryAfterSolidRunStandsAlone) {
  LzEncoder encoder(3);
  const Bytes first = WordText(20000, 11);
  const Bytes second = WordText(20000, 11);
  const Bytes packed_first = encoder.EncodeEntry(first.data(), first.size(), false);
  const Bytes packed_second = encoder.EncodeEntry(second.data(), second.size(), false);
  EXPECT_EQ(packed_first, packed_second);
  const std::vector<Bytes> out = DecodeRun({packed_second}, {second.size()}, {false});
  EXPECT_TRUE(out[0] == second);
}

}  // namespace
