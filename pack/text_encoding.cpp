// UTF-8, UTF-16 and OEM conversions for names and comments.
#include "pack/text_encoding.h"

namespace pack {
namespace {

// Code page 437, bytes 0x80..0xFF.
constexpr char16_t kOemHighHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Units below 0x80 map to the same byte. Others take the first table entry that equals them, found
// by linear search; anything else gives nothing.
std::optional<uint8_t> OemByteOf(char16_t unit) {
  if (unit < 0x80) return static_cast<uint8_t>(unit);
  for (int i = 0; i < 128; ++i)
    if (kOemHighHalf[i] == unit) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

// Continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// Lead bytes C0, C1 and F5..FF are refused because they can only start overlong or out-of-range
// forms. The value smallest catches overlong E0 and F0 sequences, and the limit 0x10FFFF catches
// F4 leads that go above it.
std::optional<std::u16string> Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra;
    uint32_t cp;
    uint32_t smallest;
    if (lead < 0x80) { extra = 0; cp = lead; smallest = 0; }
    else if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; cp = lead & 0x1F; smallest = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; cp = lead & 0x0F; smallest = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; cp = lead & 0x07; smallest = 0x10000; }
    else return std::nullopt;
    // Needs extra more bytes after the lead. For example, a lone trailing C3 gives size - i = 1 <=
    // 1 and is refused.
    if (text.size() - i <= static_cast<size_t>(extra)) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if (!IsContinuation(next)) return std::nullopt;
      // For C3 A9: cp starts at 0x03, then (0x03 << 6) | 0x29 = 0xE9.
      cp = cp << 6 | (next & 0x3F);
    }
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    if (cp > 0xFFFF) {
      // For U+1F600: cp - 0x10000 = 0xF600. Shifting right by 10 gives 0x3D, so the first unit is
      // D83D; the low ten bits are 0x200, so the second is DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // A high surrogate is combined only with a directly following low one. A lone high surrogate
    // or a stray low one becomes U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    // The number of output bytes follows the code point's range: 1 below 0x80, 2 below 0x800, 3
    // below 0x10000, otherwise 4.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | cp >> 6));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | cp >> 12));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | cp >> 18));
      out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::vector<uint8_t> Utf16ToOem(const std::u16string& text) {
  std::vector<uint8_t> out;
  out.reserve(text.size());
  // Each UTF-16 unit is mapped on its own, so a character outside the BMP becomes two '_' bytes,
  // keeping one byte per unit.
  for (char16_t unit : text) out.push_back(OemByteOf(unit).value_or('_'));
  return out;
}

std::u16string OemToUtf16(const std::string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) {
    const uint8_t byte = static_cast<uint8_t>(c);
    // Each byte gives exactly one unit, so lengths stay equal.
    out.push_back(byte < 0x80 ? byte : kOemHighHalf[byte - 0x80]);
  }
  return out;
}

}  // namespace pack
