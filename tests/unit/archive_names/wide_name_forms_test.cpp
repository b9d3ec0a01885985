// Unicode name forms decoded from hand-built bytes: the encoded wide form (incl. runs copied
// from the narrow name, cut-off groups and the 1024-unit limit) and UTF-8 (malformed, overlong
// and out-of-range sequences, surrogate pairs, the 1022-unit limit).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/wide_name_decoding.h"

namespace {

using qel_format::kNameUnits;
using qel_format::kNameWorkSize;

struct WorkBuffer {
  uint8_t bytes[kNameWorkSize] = {};
  explicit WorkBuffer(const std::string& narrow) { memcpy(bytes, narrow.data(), narrow.size()); }
};

std::u16string Decoded(const char16_t (&wide)[kNameUnits]) { return std::u16string(wide); }

TEST(EncodedWideName, ReadmeExampleCopiesTenCharacters) {
  // "readme.txt", 0, then H = 0x01, flag byte 0xC0 (code 3), n = 8: 8 + 2 characters copied.
  WorkBuffer work("readme.txt");
  const uint8_t encoded[] = {0x01, 0xC0, 0x08};
  char16_t wide[kNameUnits];
  EXPECT_EQ(DecodeEncodedWideName(encoded, sizeof encoded, work.bytes, wide), 10);
  EXPECT_EQ(Decoded(wide), u"readme.txt");
}

TEST(EncodedWideName, EachCodeProducesItsCharacter) {
  WorkBuffer work("abcd");
  // H = 0x04; flags 0b00'01'10'11: code 0 'x', code 1 0x0441, code 2 0x20AC, code 3 with
  // correction: n = 0x80 (2 characters) c = 1 -> H*256 + narrow[3]+1, H*256 + narrow[4]+1.
  const uint8_t encoded[] = {0x04, 0x1B, 'x', 0x41, 0xAC, 0x20, 0x80, 0x01};
  char16_t wide[kNameUnits];
  ASSERT_EQ(DecodeEncodedWideName(encoded, sizeof encoded, work.bytes, wide), 5);
  EXPECT_EQ(wide[0], u'x');
  EXPECT_EQ(wide[1], 0x0441);
  EXPECT_EQ(wide[2], 0x20AC);
  EXPECT_EQ(wide[3], 0x0400 + 'd' + 1);
  EXPECT_EQ(wide[4], 0x0400 + 1);  // narrow[4] is the terminating zero of "abcd"
  EXPECT_EQ(wide[5], 0);
}

TEST(EncodedWideName, CutOffGroupsStopCleanly) {
  WorkBuffer work("name");
  const std::vector<std::vector<uint8_t>> cases = {
      {},                  // nothing at all
      {0x00},              // only H
      {0x00, 0x00},        // flag byte, no operand
      {0x00, 0x80},        // code 2 without its two bytes
      {0x00, 0x80, 0x41},  // code 2 with one byte
      {0x00, 0xC0},        // code 3 without its count
      {0x00, 0xC0, 0x85},  // code 3 correction run without its correction byte
  };
  for (const auto& encoded : cases) {
    char16_t wide[kNameUnits];
    wide[0] = u'?';
    EXPECT_EQ(DecodeEncodedWideName(encoded.data(), encoded.size(), work.bytes, wide), 0);
    EXPECT_EQ(wide[0], 0);
  }
}

TEST(EncodedWideName, LongRunsStopAtTheBufferEnd) {
  WorkBuffer work(std::string(1100, 'a'));
  std::vector<uint8_t> encoded = {0x00};
  // Groups of four code-3 runs of 0x7F + 2 = 129 characters each: far more than 1024.
  for (int group = 0; group < 4; group++) {
    encoded.push_back(0xFF);
    for (int i = 0; i < 4; i++) encoded.insert(encoded.end(), {0xFF, 0x00});
  }
  char16_t wide[kNameUnits + 8];
  for (auto& unit : wide) unit = u'#';
  char16_t(&bounded)[kNameUnits] = reinterpret_cast<char16_t(&)[kNameUnits]>(wide);
  EXPECT_EQ(DecodeEncodedWideName(encoded.data(), encoded.size(), work.bytes, bounded), kNameUnits - 1);
  EXPECT_EQ(wide[kNameUnits - 1], 0);
  EXPECT_EQ(wide[kNameUnits], u'#');  // nothing written past the 1024 units
}

struct Utf8Case {
  std::vector<uint8_t> bytes;
  std::u16string expected;
};

TEST(Utf8Name, DecodesAndStopsAtTheFirstBadSequence) {
  const std::vector<Utf8Case> cases = {
      {{'a', 'b'}, u"ab"},
      {{0xC3, 0xA9}, u"\u00e9"},
      {{0xE2, 0x82, 0xAC}, u"\u20ac"},
      {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},            // surrogate pair
      {{'a', 0x80, 'b'}, u"a"},                             // stray continuation byte as lead
      {{'a', 0xC3, 'b'}, u"a"},                             // continuation missing
      {{'a', 0xE2, 0x82}, u"a"},                            // cut at the end
      {{'a', 0xF4, 0x90, 0x80, 0x80}, u"a"},                // above 0x10FFFF
      {{'a', 0xF8, 0x88, 0x80, 0x80, 0x80}, u"a"},          // five-byte lead
      {{0xC0, 0xAE, 0xC0, 0xAE, 0xC0, 0xAF, 'x'}, u"../x"},  // overlong forms decode as they stand
  };
  for (const auto& c : cases) {
    char16_t wide[kNameUnits];
    EXPECT_EQ(DecodeUtf8Name(c.bytes.data(), c.bytes.size(), wide), static_cast<int>(c.expected.size()));
    EXPECT_EQ(Decoded(wide), c.expected);
  }
}

TEST(Utf8Name, KeepsAtMost1022UnitsAndNeverSplitsAPair) {
  std::vector<uint8_t> bytes(1021, 'a');
  bytes.insert(bytes.end(), {0xF0, 0x9F, 0x98, 0x80});  // needs two units, only one left
  char16_t wide[kNameUnits];
  EXPECT_EQ(DecodeUtf8Name(bytes.data(), bytes.size(), wide), 1021);
  std::vector<uint8_t> many(3000, 'b');
  EXPECT_EQ(DecodeUtf8Name(many.data(), many.size(), wide), 1022);
  EXPECT_EQ(wide[1022], 0);
}

}  // namespace
