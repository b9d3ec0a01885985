// Table header of a block: either hands a PPM block to the model, or reads the four LZ
// alphabets' code lengths (delta-coded against the stored ones) and builds their tables.
// Counts from the stream are clipped to the 404 lengths; reads stay inside the input window.
#include <cstring>

#include "unpack/lz_decoder.h"

namespace {

// Before the header, room for the code-length code (2 + 20 * 8 bits) and a peek.
constexpr int kHeaderMargin = 25;
// Before each length symbol, room for a 15-bit code, 7 extra bits and a peek.
constexpr int kLengthSymbolMargin = 5;
// Code-length code: value 15 escapes to a 4-bit count of zero lengths (0 means length 15).
constexpr uint32_t kZeroRunEscape = 15;
constexpr uint32_t kRepeatPreviousShort = 16, kRepeatPreviousLong = 17;
constexpr uint32_t kZerosShort = 18;

}  // namespace

bool LzDecoder::ReadCodeTables() {
  if (reader.NearTop(kHeaderMargin) && !reader.RefillInput()) return false;
  reader.AlignToByte();
  uint32_t flags = reader.PeekBits16();

  if (flags & 0x8000) {
    block_kind = BlockKind::kPpm;
    // Without a model a PPM block cannot be decoded: the entry ends as damaged data.
    return ppm_model != nullptr && ppm_model->InitFromStream(reader, ppm_escape);
  }

  block_kind = BlockKind::kLz;
  prev_low_offset = 0;
  low_offset_repeats = 0;
  if (!(flags & 0x4000)) std::memset(stored_lengths, 0, sizeof stored_lengths);
  reader.SkipBits(2);

  uint8_t length_code_lengths[kLengthCodeAlphabetSize];
  for (uint32_t i = 0; i < kLengthCodeAlphabetSize;) {
    uint32_t length = reader.ReadBits(4);
    if (length == kZeroRunEscape) {
      uint32_t zeros = reader.ReadBits(4);
      if (zeros != 0) {
        for (zeros += 2; zeros > 0 && i < kLengthCodeAlphabetSize; zeros--) length_code_lengths[i++] = 0;
        continue;
      }
    }
    length_code_lengths[i++] = uint8_t(length);
  }
  BuildHuffmanTable(length_code_lengths, kLengthCodeAlphabetSize, &length_code_table);

  uint8_t lengths[kCodeLengthCount];
  for (uint32_t i = 0; i < kCodeLengthCount;) {
    if (reader.NearTop(kLengthSymbolMargin) && !reader.RefillInput()) return false;
    uint32_t code = DecodeSymbol(reader, length_code_table);
    if (code < kRepeatPreviousShort) {
      lengths[i] = uint8_t((code + stored_lengths[i]) & 15);
      i++;
      continue;
    }
    uint32_t run = (code == kRepeatPreviousShort || code == kZerosShort) ? 3 + reader.ReadBits(3)
                                                                         : 11 + reader.ReadBits(7);
    // A repeat at the very first position has no previous length and repeats 0.
    bool repeat = code == kRepeatPreviousShort || code == kRepeatPreviousLong;
    uint8_t value = repeat && i > 0 ? lengths[i - 1] : 0;
    for (; run > 0 && i < kCodeLengthCount; run--) lengths[i++] = value;
  }
  tables_ready = true;
  if (reader.PastTop()) return false;

  const uint8_t* next = lengths;
  BuildHuffmanTable(next, kMainAlphabetSize, &main_table);
  next += kMainAlphabetSize;
  BuildHuffmanTable(next, kDistanceAlphabetSize, &distance_table);
  next += kDistanceAlphabetSize;
  BuildHuffmanTable(next, kLowOffsetAlphabetSize, &low_offset_table);
  next += kLowOffsetAlphabetSize;
  BuildHuffmanTable(next, kRepeatLengthAlphabetSize, &repeat_length_table);
  std::memcpy(stored_lengths, lengths, sizeof stored_lengths);
  return true;
}
