// Catches wide names that a reader would decode differently from what was meant: the
// encoder's output is pinned for two hand-worked names and decoded by a small decoder
// written here from the format's code table, for a table of awkward names.
#include <gtest/gtest.h>

#include "pack/entry_name.h"
#include "pack/text_encoding.h"
#include "pack/wide_name_encoder.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

// Decoder of the encoded form: H, then flag bytes with four 2-bit codes each, top first.
std::u16string DecodeWideName(const Bytes& narrow_buffer, const Bytes& encoded) {
  std::u16string out;
  size_t in = 0;
  auto narrow_at = [&](size_t p) -> uint8_t { return p < narrow_buffer.size() ? narrow_buffer[p] : 0; };
  if (encoded.empty()) return out;
  const uint8_t high = encoded[in++];
  unsigned flags = 0;
  int flag_bits = 0;
  while (in < encoded.size() && out.size() < 1024) {
    if (flag_bits == 0) {
      flags = encoded[in++];
      flag_bits = 8;
      if (in >= encoded.size()) break;
    }
    const unsigned code = (flags >> 6) & 3;
    flags = (flags << 2) & 0xFF;
    flag_bits -= 2;
    switch (code) {
      case 0: out.push_back(encoded[in++]); break;
      case 1: out.push_back(static_cast<char16_t>(high << 8 | encoded[in++])); break;
      case 2:
        if (in + 1 >= encoded.size()) return out;
        out.push_back(static_cast<char16_t>(encoded[in] | encoded[in + 1] << 8));
        in += 2;
        break;
      case 3: {
        const uint8_t n = encoded[in++];
        if (n & 0x80) {
          if (in >= encoded.size()) return out;
          const uint8_t c = encoded[in++];
          for (int k = 0; k < (n & 0x7F) + 2 && out.size() < 1024; ++k)
            out.push_back(static_cast<char16_t>(high << 8 | ((narrow_at(out.size()) + c) & 0xFF)));
        } else {
          for (int k = 0; k < n + 2 && out.size() < 1024; ++k) out.push_back(narrow_at(out.size()));
        }
        break;
      }
    }
  }
  return out;
}

// Splits a name field of the encoded form and decodes it the way a reader does.
std::u16string ReadBack(const EncodedName& name) {
  const auto zero = std::find(name.bytes.begin(), name.bytes.end(), 0);
  EXPECT_NE(zero, name.bytes.end());
  const Bytes encoded(zero + 1, name.bytes.end());
  return DecodeWideName(name.bytes, encoded);
}

TEST(WideNameForm, AsciiNameIsOneCopyRun) {
  const EncodedName name = EncodeEntryName(u"readme.txt", NameForm::kEncodedWide);
  Bytes expected = {'r', 'e', 'a', 'd', 'm', 'e', '.', 't', 'x', 't', 0, 0x00, 0xC0, 0x08};
  EXPECT_EQ(name.bytes, expected);
  EXPECT_TRUE(name.unicode);
}

TEST(WideNameForm, CyrillicNamePicksItsCodePageAsHighByte) {
  const EncodedName name = EncodeEntryName(u"\u041F\u0440\u0438\u0432\u0435\u0442.txt", NameForm::kAuto);
  Bytes expected = {'_', '_', '_', '_', '_', '_', '.', 't', 'x', 't', 0,
                    0x04, 0x55, 0x1F, 0x40, 0x38, 0x32, 0x5C, 0x35, 0x42, 0x02};
  EXPECT_EQ(name.bytes, expected);
}

TEST(WideNameForm, AwkwardNamesDecodeToThemselves) {
  std::u16string long_mixed;
  for (int i = 0; i < 300; ++i) long_mixed += (i % 7 == 0) ? u'\u00E9' : static_cast<char16_t>(u'a' + i % 26);
  std::u16string long_ascii(1023, u'x');
  const std::u16string names[] = {
      u"a",
      u"caf\u00E9\\men\u00FC.txt",                      // Latin-1 letters that code page 437 has
      u"\u65E5\u672C\u8A9E\\\u30D5\u30A1\u30A4\u30EB",   // CJK: no narrow equivalent
      u"\u0410\u0411\u0412\u0413\u0414\u0415\u0416",     // a run of one page
      u"mix\u0100\u4E00\u0101z\uFFFD",                   // several high bytes
      u"\U0001F600.png",                                 // surrogate pair
      long_mixed,
      long_ascii,
  };
  for (const std::u16string& wide : names) {
    const EncodedName name = EncodeEntryName(wide, NameForm::kEncodedWide);
    EXPECT_EQ(ReadBack(name), wide) << Utf16ToUtf8(wide);
    EXPECT_LE(name.bytes.size(), kMaxNameFieldBytes);
  }
}

TEST(WideNameForm, CorrectionRunsAreUsedWhenTheyPay) {
  // Narrow bytes that differ from the wide low bytes by a constant, all in one page.
  const Bytes narrow = {'a', 'b', 'c', 'd', 'e', 'f'};
  const std::u16string wide = u"\u0561\u0562\u0563\u0564\u0565\u0566";
  const Bytes encoded = EncodeWideName(narrow, wide);
  const Bytes expected = {0x05, 0xC0, 0x84, 0x00};  // H 5, code 3, n = 0x80 | 4, c = 0
  EXPECT_EQ(encoded, expected);
  EXPECT_EQ(DecodeWideName(narrow, encoded), wide);
}

TEST(WideNameForm, Utf8FormHasNoZeroByte) {
  const EncodedName name = EncodeEntryName(u"\u00E9.txt", NameForm::kUtf8);
  const Bytes expected = {0xC3, 0xA9, '.', 't', 'x', 't'};
  EXPECT_EQ(name.bytes, expected);
  EXPECT_TRUE(name.unicode);
}

TEST(WideNameForm, AsciiNamesStayPlainInAutomaticMode) {
  const EncodedName name = EncodeEntryName(u"dir\\file.txt", NameForm::kAuto);
  EXPECT_FALSE(name.unicode);
  EXPECT_EQ(name.bytes, Bytes({'d', 'i', 'r', '\\', 'f', 'i', 'l', 'e', '.', 't', 'x', 't'}));
}

}  // namespace
}  // namespace pack
