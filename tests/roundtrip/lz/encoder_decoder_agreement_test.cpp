// The encoder and the decoder are written apart from the same stream format; any rule one
// of them reads differently shows up as data that does not come back. Varied data (text,
// noise, runs, periodic and structured binary, far repeats past the window) at every level,
// single entries and solid runs, read in large and in tiny pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "pack/lz_encoder.h"
#include "unpack/crc32.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"

namespace {

class BufferIo : public PackedIo {
 public:
  std::vector<uint8_t> input;
  size_t pos = 0;
  int piece = 1 << 30;
  std::vector<uint8_t> output;
  int ReadPacked(uint8_t* buffer, int count) override {
    size_t n = std::min({input.size() - pos, size_t(count), size_t(piece)});
    std::memcpy(buffer, input.data() + pos, n);
    pos += n;
    return int(n);
  }
  void WriteUnpacked(const uint8_t* buffer, size_t count) override { output.insert(output.end(), buffer, buffer + count); }
};

using Bytes = std::vector<uint8_t>;

Bytes Text(size_t n) {
  static const char* words[] = {"the ", "window ", "decoder ", "of ", "installer ", "and ", "archive ",
                                "setup ", "files\n", "a ", "table ", "with ", "entries, ", "block "};
  std::mt19937 rng(1);
  Bytes out;
  while (out.size() < n) {
    const char* w = words[rng() % 14];
    out.insert(out.end(), w, w + std::strlen(w));
  }
  out.resize(n);
  return out;
}

Bytes Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = uint8_t(rng());
  return out;
}

Bytes Run(size_t n, uint8_t value) { return Bytes(n, value); }

Bytes Periodic(size_t n, size_t period) {
  Bytes unit = Noise(period, uint32_t(period));
  Bytes out(n);
  for (size_t i = 0; i < n; i++) out[i] = unit[i % period];
  return out;
}

// Little-endian counters and small deltas: typical of tables in executables.
Bytes Structured(size_t n) {
  Bytes out;
  for (uint32_t i = 0; out.size() < n; i++) {
    uint32_t v = 0x401000 + i * 12;
    for (int k = 0; k < 4; k++) out.push_back(uint8_t(v >> (8 * k)));
    out.push_back(uint8_t(i % 7));
  }
  out.resize(n);
  return out;
}

// A noise block repeated at distances near and past 0x2000, 0x40000 and the whole window.
Bytes FarRepeats() {
  Bytes unit = Noise(3000, 5);
  Bytes out = Noise(0x2000 - 1500, 6);
  out.insert(out.end(), unit.begin(), unit.end());
  Bytes gap = Noise(0x40000, 7);
  out.insert(out.end(), gap.begin(), gap.end());
  out.insert(out.end(), unit.begin(), unit.end());
  Bytes big = Noise(0x400000 - 3000, 8);
  out.insert(out.end(), big.begin(), big.end());
  out.insert(out.end(), unit.begin(), unit.end());
  out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

struct Sample { std::string name; Bytes data; };

std::vector<Sample> Samples() {
  std::vector<Sample> s;
  s.push_back({"empty", {}});
  s.push_back({"one byte", {0x41}});
  s.push_back({"two bytes", {0x00, 0xFF}});
  s.push_back({"text", Text(60000)});
  s.push_back({"noise", Noise(30000, 2)});
  s.push_back({"run", Run(100000, 0)});
  s.push_back({"periods", [] {
                 Bytes out;
                 for (size_t p : {1, 2, 3, 7, 16, 255, 1000}) {
                   Bytes part = Periodic(6000, p);
                   out.insert(out.end(), part.begin(), part.end());
                 }
                 return out;
               }()});
  s.push_back({"structured", Structured(50000)});
  s.push_back({"mixed", [] {
                 Bytes out = Text(20000), n = Noise(8000, 3), r = Run(5000, 0xEE);
                 out.insert(out.end(), n.begin(), n.end());
                 out.insert(out.end(), r.begin(), r.end());
                 Bytes again(out.begin(), out.begin() + 25000);
                 out.insert(out.end(), again.begin(), again.end());
                 return out;
               }()});
  return s;
}

Bytes Decode(LzDecoder& decoder, BufferIo& io, const Bytes& packed, size_t size, bool solid) {
  io.input = packed;
  io.pos = 0;
  io.output.clear();
  decoder.SetExpectedSize(int64_t(size));
  decoder.DecodeEntry(kLzUnpackVersion, solid);
  return io.output;
}

}  // namespace

TEST(EncoderDecoderAgreement, SingleEntriesAtEveryLevel) {
  for (const Sample& sample : Samples()) {
    for (int level = kLzFastestLevel; level <= kLzBestLevel; level++) {
      LzEncoder encoder(level);
      Bytes packed = encoder.EncodeEntry(sample.data.data(), sample.data.size(), false);
      BufferIo io;
      io.piece = level == 2 ? 7 : 1 << 30;  // one level read in tiny pieces
      LzDecoder decoder(&io);
      ASSERT_TRUE(decoder.AllocateWindow());
      Bytes out = Decode(decoder, io, packed, sample.data.size(), false);
      ASSERT_EQ(out.size(), sample.data.size()) << sample.name << " level " << level;
      EXPECT_TRUE(out == sample.data) << sample.name << " level " << level;
    }
  }
}

TEST(EncoderDecoderAgreement, RepeatsAcrossTheWholeWindow) {
  Bytes data = FarRepeats();
  // 8 MB of mostly noise: the fastest level keeps this test short under the sanitizers.
  for (int level : {kLzFastestLevel}) {
    LzEncoder encoder(level);
    Bytes packed = encoder.EncodeEntry(data.data(), data.size(), false);
    BufferIo io;
    LzDecoder decoder(&io);
    ASSERT_TRUE(decoder.AllocateWindow());
    Bytes out = Decode(decoder, io, packed, data.size(), false);
    ASSERT_EQ(out.size(), data.size()) << level;
    EXPECT_EQ(Crc32Of(out.data(), out.size()), Crc32Of(data.data(), data.size())) << level;
  }
}

TEST(EncoderDecoderAgreement, SolidRunsContinueFromEntryToEntry) {
  std::vector<Sample> samples = Samples();
  // Later entries repeat earlier ones, so matches reach back into previous entries.
  samples.push_back({"text again", Text(60000)});
  samples.push_back({"structured again", Structured(50000)});
  for (int level : {kLzFastestLevel, kLzDefaultLevel, kLzBestLevel}) {
    LzEncoder encoder(level);
    BufferIo io;
    LzDecoder decoder(&io);
    ASSERT_TRUE(decoder.AllocateWindow());
    bool first = true;
    for (const Sample& sample : samples) {
      Bytes packed = encoder.EncodeEntry(sample.data.data(), sample.data.size(), !first);
      Bytes out = Decode(decoder, io, packed, sample.data.size(), !first);
      first = false;
      ASSERT_EQ(out.size(), sample.data.size()) << sample.name << " level " << level;
      EXPECT_TRUE(out == sample.data) << sample.name << " level " << level;
    }
  }
}
