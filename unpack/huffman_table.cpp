// Table build and the slow path of decoding. The quick table holds, for every short prefix,
// what the limit search gives, so both paths agree on any lengths.
#include "unpack/huffman_table.h"

#include <cstring>

namespace {

// Code length of the left-justified bits: the smallest L with bits < limit[L], else 15.
uint32_t CodeLength(const HuffmanTable& table, uint32_t bits, uint32_t first_length) {
  for (uint32_t length = first_length; length < kMaxCodeLength; length++) {
    if (bits < table.limit[length]) return length;
  }
  return kMaxCodeLength;
}

// Position of the symbol; positions past the alphabet fall back to the first entry.
uint32_t SymbolAt(const HuffmanTable& table, uint32_t bits, uint32_t length) {
  uint32_t index = table.first_index[length] + ((bits - table.limit[length - 1]) >> (16 - length));
  return table.symbols[index < table.symbol_count ? index : 0];
}

}  // namespace

void BuildHuffmanTable(const uint8_t* lengths, uint32_t count, HuffmanTable* table) {
  uint32_t length_count[kMaxCodeLength + 1] = {};
  for (uint32_t s = 0; s < count; s++) length_count[lengths[s] & 15]++;
  length_count[0] = 0;

  std::memset(table->symbols, 0, sizeof table->symbols);
  table->limit[0] = 0;
  table->first_index[0] = 0;
  // n stays below 299 << 15, so the shifted value never overflows 32 bits.
  uint32_t n = 0;
  for (uint32_t length = 1; length <= kMaxCodeLength; length++) {
    n = 2 * (n + length_count[length]);
    uint32_t limit = n << (kMaxCodeLength - length);
    table->limit[length] = limit > 0xFFFF ? 0xFFFF : limit;
    table->first_index[length] = table->first_index[length - 1] + length_count[length - 1];
  }

  uint32_t next[kMaxCodeLength + 1];
  std::memcpy(next, table->first_index, sizeof next);
  for (uint32_t s = 0; s < count; s++) {
    uint32_t length = lengths[s] & 15;
    if (length != 0) table->symbols[next[length]++] = uint16_t(s);
  }
  table->symbol_count = count;

  // For lengths up to kQuickBits every limit is a multiple of 1 << (16 - length) or the
  // 0xFFFF cap, so the length and position depend on the prefix alone: the prefixes of
  // length L are those from limit[L-1] up to limit[L] (rounded up to whole prefixes).
  constexpr uint32_t kPrefixShift = 16 - kQuickBits;
  uint32_t prefix = 0;
  for (uint32_t length = 1; length <= kQuickBits; length++) {
    uint32_t end = (table->limit[length] + (1u << kPrefixShift) - 1) >> kPrefixShift;
    for (; prefix < end; prefix++) {
      table->quick[prefix] = uint16_t(SymbolAt(*table, prefix << kPrefixShift, length) | length << 12);
    }
  }
  for (; prefix < (1u << kQuickBits); prefix++) table->quick[prefix] = 0;
}

uint32_t DecodeLongSymbol(const HuffmanTable& table, uint32_t bits, uint32_t* length) {
  *length = CodeLength(table, bits, kQuickBits + 1);
  return SymbolAt(table, bits, *length);
}
