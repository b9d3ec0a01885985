// Round trips of PPM blocks through the independently written decoder. The range coder
// only works while both models predict identically, so any step of the encoder's model
// out of line with the decoder's (statistics, escapes, heap exhaustion and restart, a
// model carried across entries) shows as different or missing bytes here.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pack/ppm_encoder.h"
#include "tests/roundtrip/lz_encoder/run_decoder.h"
#include "tests/support/random_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Text from a vocabulary with random words made up on the way: many contexts of every
// order, new symbols in old contexts, and enough novelty to fill a small heap.
Bytes VariedText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the ", "model ", "context ", "of ", "escape ", "order ",
                                       "\n", "symbol ", "state, ", "heap. ", "a ", "Entry "};
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    if (random() % 4 == 0) {
      const size_t length = 2 + random() % 9;
      for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<uint8_t>('a' + random() % 26));
      bytes.push_back(random() % 2 ? ' ' : static_cast<uint8_t>(random()));
    } else {
      const std::string word = kWords[random() % std::size(kWords)];
      bytes.insert(bytes.end(), word.begin(), word.end());
    }
  }
  bytes.resize(size);
  return bytes;
}

// Long runs and short alphabets: frequencies reach the rescale limit quickly.
Bytes Runs(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < size) bytes.insert(bytes.end(), 1 + random() % 300, static_cast<uint8_t>(random() % 5));
  bytes.resize(size);
  return bytes;
}

// Bytes of a skewed distribution with random runs: binary-like contexts with many symbols,
// so the heap fills with large state arrays instead of binary contexts.
Bytes SkewedBinary(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::geometric_distribution<int> skew(0.08);
  Bytes bytes;
  while (bytes.size() < size) {
    if (random() % 16 == 0) {
      bytes.insert(bytes.end(), 3 + random() % 40, static_cast<uint8_t>(random()));
    } else {
      bytes.push_back(static_cast<uint8_t>(std::min(skew(random), 255)));
    }
  }
  bytes.resize(size);
  return bytes;
}

struct Case {
  int order;
  int megabytes;
  Bytes (*make)(size_t, uint32_t);
  size_t size;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "order " << c.order << ", " << c.megabytes << " MB, " << c.size << " bytes"; }

class OrdersAndHeaps : public ::testing::TestWithParam<Case> {};

TEST_P(OrdersAndHeaps, EntryComesBackExactly) {
  const Case c = GetParam();
  const Bytes data = c.make(c.size, static_cast<uint32_t>(c.order * 131 + c.megabytes));
  PpmEncoder encoder({c.order, c.megabytes});
  const Bytes packed = encoder.EncodeEntry(data.data(), data.size(), false);
  RunDecoder decoder;
  EXPECT_EQ(decoder.Decode(packed, data.size(), false), data);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OrdersAndHeaps,
    ::testing::Values(Case{2, 1, VariedText, 100000}, Case{6, 16, VariedText, 100000},
                      Case{16, 4, VariedText, 100000}, Case{64, 64, VariedText, 60000},
                      Case{6, 1, RandomBytes, 20000}, Case{64, 1, Runs, 100000},
                      Case{19, 2, Runs, 50000}, Case{8, 8, RandomBytes, 3000}));

// A 1 MB heap with high orders fills up within a few hundred kilobytes: the model restarts
// several times, and both sides must run out of units at the same symbol.
TEST(HeapExhaustion, RestartsStayInStep) {
  for (int order : {16, 64}) {
    const Bytes data = VariedText(450000, static_cast<uint32_t>(order));
    PpmEncoder encoder({order, 1});
    const Bytes packed = encoder.EncodeEntry(data.data(), data.size(), false);
    EXPECT_GE(encoder.model_restarts(), 2) << "order " << order;
    RunDecoder decoder;
    EXPECT_EQ(decoder.Decode(packed, data.size(), false), data) << "order " << order;
  }
}

TEST(HeapExhaustion, LargeContextsRestartInStep) {
  const Bytes data = SkewedBinary(400000, 9);
  PpmEncoder encoder({5, 1});
  const Bytes packed = encoder.EncodeEntry(data.data(), data.size(), false);
  EXPECT_GE(encoder.model_restarts(), 1);
  RunDecoder decoder;
  EXPECT_EQ(decoder.Decode(packed, data.size(), false), data);
}

// Solid entries continue the model (headers without a new model), including empty and
// one-byte entries and entries whose bytes include every escape byte candidate.
TEST(SolidRun, ModelCarriesAcrossEntries) {
  const std::vector<Bytes> entries = {VariedText(40000, 1), Bytes{}, Bytes{'x'}, RandomBytes(5000, 2),
                                      VariedText(60000, 3), Bytes{2}, Runs(30000, 4)};
  PpmEncoder encoder({8, 2});
  RunDecoder decoder;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Bytes packed = encoder.EncodeEntry(entries[i].data(), entries[i].size(), i != 0);
    if (i != 0) {
      EXPECT_EQ(packed[0] & 0x20, 0) << "entry " << i << " should continue the model";
    }
    EXPECT_EQ(decoder.Decode(packed, entries[i].size(), i != 0), entries[i]) << "entry " << i;
  }
}

// A non-solid entry after a solid run stands alone: it decodes with a fresh decoder.
TEST(SolidRun, NonSolidEntryStandsAlone) {
  PpmEncoder encoder({6, 1});
  const Bytes first = VariedText(20000, 5);
  encoder.EncodeEntry(first.data(), first.size(), false);
  const Bytes second = VariedText(20000, 6);
  const Bytes packed = encoder.EncodeEntry(second.data(), second.size(), false);
  RunDecoder decoder;
  EXPECT_EQ(decoder.Decode(packed, second.size(), false), second);
}

TEST(EdgeEntries, EmptyAndOneByte) {
  for (const Bytes& data : {Bytes{}, Bytes{0}, Bytes{2}, Bytes{255}}) {
    PpmEncoder encoder({2, 1});
    const Bytes packed = encoder.EncodeEntry(data.data(), data.size(), false);
    RunDecoder decoder;
    EXPECT_EQ(decoder.Decode(packed, data.size(), false), data);
  }
}

}  // namespace
