// The table header that opens an LZ block: the code-length code and the 404 lengths of
// the block's four alphabets, sent as differences to the decoder's stored lengths or from
// zero, whichever is shorter. Lengths given here are already limited to 15 bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_bit_writer.h"
#include "pack/lz_statistics.h"

namespace lz {

// One symbol of the code-length alphabet and its extra bits.
struct LengthItem {
  uint8_t symbol;
  uint8_t extra_bits;
  uint8_t extra;
};

struct TableHeaderPlan {
  bool delta = false;  // lengths sent against the stored ones
  std::vector<uint8_t> code_length_lengths;  // 20 lengths of the code-length code
  std::vector<LengthItem> items;
  size_t bits = 0;  // header size from the flag bits on (byte alignment not counted)
};

TableHeaderPlan PlanTableHeader(const TableLengths& lengths, const TableLengths& stored);

// Aligns to a byte and writes the planned header.
void WriteTableHeader(BitWriter& out, const TableHeaderPlan& plan);

}  // namespace lz
