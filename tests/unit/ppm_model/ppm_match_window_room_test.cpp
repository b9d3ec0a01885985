// PPM matches (up to 287 bytes, more than the LZ margin) and the window bytes not yet passed
// on: when a filter range still being filled holds the flush back and no room can be made,
// the match must not overwrite those bytes; the entry ends instead (its CRC reports it).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "tests/unit/filter_support/filter_test_code.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"

namespace {

// Hands out a fixed list of byte results, -1 once it runs out; its block header is one byte.
class ScriptedPpm : public LzPpmModel {
 public:
  std::deque<int> script;
  bool InitFromStream(BitReader& input, int&) override { return (input.NextInputByte() & 0x80) != 0; }
  int DecodePpmByte() override {
    if (script.empty()) return -1;
    int v = script.front();
    script.pop_front();
    return v;
  }
};

class SinkIo : public PackedIo {
 public:
  std::vector<uint8_t> input = {0x80}, output;
  size_t pos = 0;
  int ReadPacked(uint8_t* buffer, int count) override {
    size_t n = input.size() - pos < size_t(count) ? input.size() - pos : size_t(count);
    if (n > 0) std::memcpy(buffer, input.data() + pos, n);
    pos += n;
    return int(n);
  }
  void WriteUnpacked(const uint8_t* data, size_t count) override { output.insert(output.end(), data, data + count); }
};

constexpr int kEscape = 2;
constexpr int kFilterCode = 3, kLongMatchCode = 4, kRunMatchCode = 5;
constexpr uint8_t kLengthPresent = 0x20;  // definition flag: the block length follows

// Escape 3 and a definition as PPM symbols: flags with the length code, then the data.
void AppendDefinition(std::deque<int>& script, const filtertest::Definition& d) {
  std::vector<uint8_t> data = d.Data(true);
  ASSERT_GT(data.size(), 6u);
  ASSERT_LE(data.size(), 262u);
  script.insert(script.end(), {kEscape, kFilterCode, d.flags | 6, int(data.size() - 7)});
  script.insert(script.end(), data.begin(), data.end());
}

}  // namespace

TEST(PpmMatchWindowRoom, HeldBackFilterRangeIsNotOverwritten) {
  SinkIo io;
  ScriptedPpm model;
  LzDecoder decoder(&io);
  ASSERT_TRUE(decoder.AllocateWindow());
  decoder.UsePpmModel(&model);

  // A filter range from the current position to 200 bytes short of a full window: it cannot
  // be complete before the window is almost full, so the flush holds everything back.
  filtertest::Definition d;
  d.flags = kLengthPresent;
  d.start = 0;
  d.length = kWindowSize - 200;
  d.code = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  AppendDefinition(model.script, d);
  model.script.push_back('x');
  uint32_t written = 1;
  // Run matches of 259 bytes until between 262 and 287 bytes of the window are left.
  while (kWindowSize - written - 259 > 287) {
    model.script.insert(model.script.end(), {kEscape, kRunMatchCode, 255});
    written += 259;
  }
  while (kWindowSize - written > 287) {
    model.script.push_back('y');
    written++;
  }
  ASSERT_GT(kWindowSize - written, 261u);
  // 287 bytes at distance 2: more than the room left, and the flush cannot help.
  model.script.insert(model.script.end(), {kEscape, kLongMatchCode, 0, 0, 0, 255});
  const std::deque<int> after = {'z', 'z', kEscape, 2};
  model.script.insert(model.script.end(), after.begin(), after.end());

  decoder.SetExpectedSize(kWindowSize);
  decoder.DecodeEntry(29, false);
  // The entry ended at the match: nothing after it was decoded, and the held-back range
  // (never completed) was not written.
  EXPECT_EQ(model.script, after);
  EXPECT_TRUE(io.output.empty());
}
