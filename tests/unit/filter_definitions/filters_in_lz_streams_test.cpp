// Filters inside real LZ streams: symbol 257 carries a definition through the decoder's bit
// input, the flush writes the range filtered, a failed definition ends the entry, and
// stored filters carry over to the next entry of a solid run.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/filter_definitions/filter_stage_harness.h"
#include "tests/unit/lz_decoder/lz_test_stream.h"

using namespace filtertest;
using namespace lztest;
using Bytes = std::vector<uint8_t>;

namespace {

// The flags byte with the definition's length code, any length bytes, then the data.
Bytes DefinitionBytes(uint8_t flags, const Bytes& data) {
  const size_t n = data.size();
  Bytes out;
  if (n >= 1 && n <= 6) {
    out = {uint8_t(flags | (n - 1))};
  } else if (n >= 7 && n <= 262) {
    out = {uint8_t(flags | 6), uint8_t(n - 7)};
  } else {
    out = {uint8_t(flags | 7), uint8_t(n >> 8), uint8_t(n)};
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

void PutDefinition(LzStreamWriter& w, const Definition& d, bool is_new) {
  w.Main(257);
  for (uint8_t b : DefinitionBytes(d.flags, d.Data(is_new))) w.bits.Put(b, 8);
}

Definition E8Run(uint32_t length, bool is_new) {
  Definition d;
  d.flags = kNumber | kLength;
  d.number = 1;
  d.length = length;
  if (is_new) d.code = ForgeStandardCode(kE8Length, kE8Crc);
  return d;
}

const Bytes kCall = {0xE8, 0x00, 0x01, 0x00, 0x00, 0x90, 0x90, 0x90};

void PutBytes(LzStreamWriter& w, const Bytes& bytes) {
  for (uint8_t b : bytes) w.Main(b);
}

}  // namespace

TEST(FiltersInLzStreams, SymbolTwoFiftySevenFiltersTheFollowingRange) {
  LzStreamWriter w;
  w.Tables(EveryCodeLengths(), false);
  w.Literals("0123456789");
  PutDefinition(w, E8Run(8, true), true);
  PutBytes(w, kCall);
  w.Literals("!");
  w.EndOfEntry(false);
  const Bytes out = DecodeOne(w.Finish(), 19);
  // Written before the block: 10 bytes, so the target lies at entry offset 11.
  Bytes want = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0xE8, 0xF5, 0, 0, 0, 0x90, 0x90, 0x90, '!'};
  EXPECT_EQ(out, want);
  // The expected size cuts filtered output as well.
  EXPECT_EQ(DecodeOne(w.Finish(), 12), Bytes(want.begin(), want.begin() + 12));
}

TEST(FiltersInLzStreams, FailedDefinitionEndsTheEntryAfterWhatWasDecoded) {
  LzStreamWriter w;
  w.Tables(EveryCodeLengths(), false);
  w.Literals("abc");
  Definition bad = E8Run(8, false);
  bad.number = 3;  // no filter 2 is stored
  PutDefinition(w, bad, false);
  w.Literals("def");
  w.EndOfEntry(false);
  EXPECT_EQ(AsText(DecodeOne(w.Finish(), 6)), "abc");
}

TEST(FiltersInLzStreams, StoredFiltersCarryOverInASolidRunAndAFullResetDropsThem) {
  LzStreamWriter w;
  w.Tables(EveryCodeLengths(), false);
  PutDefinition(w, E8Run(8, true), true);
  PutBytes(w, kCall);
  w.EndOfEntry(false);
  const Bytes first = w.Finish();

  w.bits = BitWriter();
  Definition reuse;  // no number: the last filter; no length: its last length
  PutDefinition(w, reuse, false);
  PutBytes(w, kCall);
  w.EndOfEntry(false);
  const Bytes second = w.Finish();

  w.bits = BitWriter();
  w.Tables(EveryCodeLengths(), false);
  PutDefinition(w, reuse, false);
  PutBytes(w, kCall);
  w.EndOfEntry(false);
  const Bytes third = w.Finish();

  MemoryIo io;
  LzDecoder decoder(&io);
  ASSERT_TRUE(decoder.AllocateWindow());
  io.NextEntry(first);
  decoder.SetExpectedSize(8);
  decoder.DecodeEntry(29, false);
  EXPECT_EQ(io.output, (Bytes{0xE8, 0xFF, 0, 0, 0, 0x90, 0x90, 0x90}));

  // Each entry counts its own written bytes: the target is again at offset 1.
  io.NextEntry(second);
  decoder.SetExpectedSize(8);
  decoder.DecodeEntry(29, true);
  EXPECT_EQ(io.output, (Bytes{0xE8, 0xFF, 0, 0, 0, 0x90, 0x90, 0x90}));

  // A non-solid entry starts from a full reset: filter 0 is new again and this definition,
  // carrying no code, fails before anything was decoded.
  io.NextEntry(third);
  decoder.SetExpectedSize(8);
  decoder.DecodeEntry(29, false);
  EXPECT_TRUE(io.output.empty());
}
