// Decoders for encoded wide names and UTF-8 names; bounds are the wide-name buffer and the
// input length, nothing from the archive is trusted beyond that.
#include "archive/wide_name_decoding.h"

using qel_format::kNameUnits;
using qel_format::kNameWorkSize;
using qel_format::kUtf8NameUnits;

// The first byte is the high byte shared by codes 1 and 3. After it, each flag byte carries four
// 2-bit codes, read from the top bits down: 0 gives one byte with a zero high byte; 1 gives the
// high byte times 256 plus one byte; 2 gives two bytes, low byte first; 3 gives a run of (n &
// 0x7F) + 2 units taken from narrow_work at the same positions. For example, n = 3 copies 5 units.
int DecodeEncodedWideName(const uint8_t* encoded, size_t encoded_size,
                          const uint8_t (&narrow_work)[kNameWorkSize],
                          char16_t (&wide)[kNameUnits]) {
  size_t in = 0;
  int out = 0;
  if (encoded_size == 0) {
    wide[0] = 0;
    return 0;
  }
  const uint8_t high = encoded[in++];
  unsigned flags = 0;
  int flag_bits = 0;
  // Each code checks that its bytes remain before it reads them; a short input stops decoding and
  // keeps the units already written.
  auto have = [&](size_t count) { return encoded_size - in >= count; };
  while (in < encoded_size && out < kNameUnits) {
    if (flag_bits == 0) {
      flags = encoded[in++];
      flag_bits = 8;
    }
    const unsigned code = (flags >> 6) & 3;
    flags = (flags << 2) & 0xFF;
    flag_bits -= 2;
    if (code == 0) {
      if (!have(1)) break;
      wide[out++] = encoded[in++];
    } else if (code == 1) {
      if (!have(1)) break;
      wide[out++] = static_cast<char16_t>(high * 256 + encoded[in++]);
    } else if (code == 2) {
      if (!have(2)) break;
      wide[out++] = static_cast<char16_t>(encoded[in] | (encoded[in + 1] << 8));
      in += 2;
    } else {
      if (!have(1)) break;
      const unsigned n = encoded[in++];
      if (n & 0x80) {
        if (!have(1)) break;
        const uint8_t correction = encoded[in++];
        // The correction is added to the narrow byte modulo 256 and placed under the high byte:
        // narrow 0x41, correction 0x10 and high 0x04 give 0x0451.
        for (unsigned run = (n & 0x7F) + 2; run > 0 && out < kNameUnits; run--, out++)
          wide[out] = static_cast<char16_t>(high * 256 + ((narrow_work[out] + correction) & 0xFF));
      } else {
        for (unsigned run = n + 2; run > 0 && out < kNameUnits; run--, out++)
          wide[out] = narrow_work[out];
      }
    }
  }
  // A run can fill every unit, and then the terminator takes the last unit's place.
  if (out >= kNameUnits) out = kNameUnits - 1;
  wide[out] = 0;
  return out;
}

// The lead byte sets the sequence length, and every continuation byte must match 10xxxxxx. A stray
// continuation byte, a lead of 0xF8 or above, or a code point above 0x10FFFF stops decoding.
int DecodeUtf8Name(const uint8_t* utf8, size_t size, char16_t (&wide)[kNameUnits]) {
  size_t in = 0;
  int out = 0;
  while (in < size) {
    const uint8_t lead = utf8[in];
    uint32_t code_point;
    size_t length;
    if (lead < 0x80) {
      code_point = lead;
      length = 1;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
      code_point = lead & 0x1F;
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      code_point = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
      code_point = lead & 0x07;
      length = 4;
    } else {
      break;
    }
    if (size - in < length) break;
    bool valid = true;
    for (size_t i = 1; i < length; i++) {
      const uint8_t next = utf8[in + i];
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      code_point = (code_point << 6) | (next & 0x3F);
    }
    if (!valid || code_point > 0x10FFFF) break;
    // Code points above 0xFFFF become surrogate pairs: U+1F600 gives 0xD83D and then 0xDE00.
    const int units = code_point > 0xFFFF ? 2 : 1;
    // A pair that does not fit is dropped whole, so the output never ends on half a surrogate.
    if (out + units > kUtf8NameUnits) break;
    if (units == 2) {
      wide[out++] = static_cast<char16_t>(((code_point - 0x10000) >> 10) + 0xD800);
      wide[out++] = static_cast<char16_t>((code_point & 0x3FF) + 0xDC00);
    } else {
      wide[out++] = static_cast<char16_t>(code_point);
    }
    in += length;
  }
  // out never exceeds kUtf8NameUnits here, so the terminator lands inside the buffer.
  wide[out] = 0;
  return out;
}
