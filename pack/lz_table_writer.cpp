// Coding of the table header (see lz_table_writer.h): zero runs (18, 19), runs of the
// previous length (16, 17) and single differences (0..15) under a 20-symbol code.
#include "pack/lz_table_writer.h"

#include <algorithm>

#include "pack/lz_huffman.h"

namespace lz {
namespace {

// Short runs are 3..10 long, sent as run minus 3 in 3 extra bits.
constexpr uint32_t kShortRunMax = 10;   // symbols 16 and 18: 3 + 3 bits
// Long runs are 11..138 long, sent as run minus 11 in 7 extra bits, so run_of stops a run at 138.
constexpr uint32_t kLongRunMax = 138;   // symbols 17 and 19: 11 + 7 bits
constexpr int kZeroRunEscape = 15;      // in the code-length code: 15, then Z
// Z is the zero count minus 2, so one escape clears 3..17 lengths; a run of 20 zeros becomes 17
// zeros and then 3 more.
constexpr int kMaxZeroRunInEscape = 17; // Z = 15 clears 17 lengths

// A run of 12 with short_symbol 18 becomes symbol 19 with extra 1; a run of 5 becomes symbol 18
// with extra 2.
LengthItem RunItem(uint8_t short_symbol, uint32_t run) {
  if (run <= kShortRunMax) return {short_symbol, 3, static_cast<uint8_t>(run - 3)};
  return {static_cast<uint8_t>(short_symbol + 1), 7, static_cast<uint8_t>(run - 11)};
}

// Zero runs are tested first and are absolute even in delta mode. Repeat runs copy the previous
// length itself, not its difference. Any other length goes as (length - base) mod 16, so 5 against
// a stored 7 is sent as 14.
std::vector<LengthItem> LengthItems(const TableLengths& lengths, const TableLengths& base) {
  std::vector<LengthItem> items;
  int i = 0;
  auto run_of = [&](int from, uint8_t value) {
    int end = from;
    while (end < int{kCodeLengthCount} && lengths[end] == value && end - from < int{kLongRunMax}) ++end;
    return static_cast<uint32_t>(end - from);
  };
  while (i < int{kCodeLengthCount}) {
    const uint32_t zeros = run_of(i, 0);
    if (zeros >= 3) {
      items.push_back(RunItem(18, zeros));
      i += zeros;
      continue;
    }
    if (i > 0) {
      const uint32_t repeats = run_of(i, lengths[i - 1]);
      if (repeats >= 3) {
        items.push_back(RunItem(16, repeats));
        i += repeats;
        continue;
      }
    }
    items.push_back({static_cast<uint8_t>((lengths[i] - base[i]) & 15), 0, 0});
    ++i;
  }
  return items;
}

// Each of the 20 lengths takes 4 bits, except that three or more zeros in a row collapse into the
// escape.
void WriteCodeLengthCode(BitWriter& out, const std::vector<uint8_t>& lengths) {
  int i = 0;
  while (i < int{kLengthCodeAlphabetSize}) {
    if (lengths[i] == 0) {
      int zeros = 0;
      while (i + zeros < int{kLengthCodeAlphabetSize} && lengths[i + zeros] == 0 &&
             zeros < kMaxZeroRunInEscape) {
        ++zeros;
      }
      if (zeros >= 3) {
        out.Write(kZeroRunEscape, 4);
        out.Write(static_cast<uint32_t>(zeros - 2), 4);
        i += zeros;
        continue;
      }
    }
    out.Write(lengths[i], 4);
    if (lengths[i] == kZeroRunEscape) out.Write(0, 4);  // Z = 0: the length 15 itself
    ++i;
  }
}

void WriteItems(BitWriter& out, const TableHeaderPlan& plan) {
  const std::vector<uint16_t> codes = CanonicalCodes(plan.code_length_lengths);
  for (const LengthItem& item : plan.items) {
    out.Write(codes[item.symbol], plan.code_length_lengths[item.symbol]);
    out.Write(item.extra, item.extra_bits);
  }
}

// The two zero bits stand in for the block-kind and delta flags, so bits counts the header from
// the flags on, as WriteTableHeader writes it.
TableHeaderPlan PlanFrom(const TableLengths& lengths, const TableLengths& base, bool delta) {
  TableHeaderPlan plan;
  plan.delta = delta;
  plan.items = LengthItems(lengths, base);
  std::vector<uint32_t> counts(kLengthCodeAlphabetSize, 0);
  for (const LengthItem& item : plan.items) ++counts[item.symbol];
  plan.code_length_lengths = LimitedCodeLengths(counts, kMaxCodeLength);
  BitWriter sizer;
  sizer.Write(0, 2);
  WriteCodeLengthCode(sizer, plan.code_length_lengths);
  WriteItems(sizer, plan);
  plan.bits = sizer.BitCount();
  return plan;
}

}  // namespace

TableHeaderPlan PlanTableHeader(const TableLengths& lengths, const TableLengths& stored) {
  TableHeaderPlan fresh = PlanFrom(lengths, TableLengths{}, false);
  // All-zero stored lengths mean there is nothing to send differences against, so only the fresh
  // plan is built.
  if (std::all_of(stored.begin(), stored.end(), [](uint8_t l) { return l == 0; })) return fresh;
  TableHeaderPlan delta = PlanFrom(lengths, stored, true);
  // On equal size the fresh plan wins.
  return delta.bits < fresh.bits ? delta : fresh;
}

void WriteTableHeader(BitWriter& out, const TableHeaderPlan& plan) {
  out.AlignToByte();
  out.Write(0, 1);  // an LZ block, not a PPM block
  out.Write(plan.delta ? 1 : 0, 1);
  WriteCodeLengthCode(out, plan.code_length_lengths);
  WriteItems(out, plan);
}

}  // namespace lz
