// Canonical Huffman tables of the compressed stream: built from code lengths, decoded from
// the bit input. Any set of lengths is accepted (incomplete or over-full sets decode to
// whatever the arithmetic selects), and no decode can index outside the table.
#pragma once
#include <cstdint>

#include "format/lz_alphabet.h"
#include "unpack/bit_reader.h"

// Largest alphabet (the main LZ alphabet).
constexpr uint32_t kMaxAlphabetSize = kMainAlphabetSize;
// Codes up to this many bits decode with one lookup; longer ones search the limits.
constexpr uint32_t kQuickBits = 10;

struct HuffmanTable {
  uint32_t symbol_count = 0;
  // limit[L]: one past the largest left-justified 16-bit code of length <= L (capped at
  // 0xFFFF); first_index[L]: position in symbols of the first symbol of length L.
  uint32_t limit[kMaxCodeLength + 1] = {};
  uint32_t first_index[kMaxCodeLength + 1] = {};
  uint16_t symbols[kMaxAlphabetSize] = {};
  // Per kQuickBits prefix: symbol | length << 12 when the code is that short, else 0.
  uint16_t quick[1u << kQuickBits] = {};
};

// count must not exceed kMaxAlphabetSize; only the low 4 bits of each length count.
void BuildHuffmanTable(const uint8_t* lengths, uint32_t count, HuffmanTable* table);

// Codes longer than kQuickBits (or prefixes of no short code): the symbol for the
// left-justified bits, and its code length in *length.
uint32_t DecodeLongSymbol(const HuffmanTable& table, uint32_t bits, uint32_t* length);

// Bits is a BitReader or a BitPosition.
template <class Bits>
inline uint32_t DecodeSymbol(Bits& in, const HuffmanTable& table) {
  uint32_t bits = in.PeekBits16() & 0xFFFE;
  uint32_t entry = table.quick[bits >> (16 - kQuickBits)];
  if (entry != 0) {
    in.SkipBits(entry >> 12);
    return entry & 0x1FF;
  }
  uint32_t length;
  uint32_t symbol = DecodeLongSymbol(table, bits, &length);
  in.SkipBits(length);
  return symbol;
}
