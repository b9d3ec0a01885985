// Forward transforms of the in-place filters: x86 branch targets, IA-64 bundles and the
// word delta. Each mirrors its decoder's scan exactly, because the scan itself (which
// bytes are opcodes, which are skipped) must come out the same on both sides.
#include <cstring>

#include "pack/filter_forward.h"

namespace pack {
namespace {

constexpr int64_t kX86AddressSpan = 0x1000000;  // targets below 16 MB are made absolute

uint32_t LoadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // little-endian hosts only, like the rest of the writer
}

void StoreU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The decoder maps x to x - o for 0 <= x < 16M, to x + 16M for -o <= x < 0, and keeps
// the rest: so the relative r in [-o, 16M - o) is sent as r + o, r in [16M - o, 16M) as
// r - 16M, and everything else unchanged.
int32_t AbsoluteTarget(int32_t relative, int64_t o) {
  const int64_t r = relative;
  if (r >= -o && r < kX86AddressSpan - o) return static_cast<int32_t>(r + o);
  if (r >= kX86AddressSpan - o && r < kX86AddressSpan) return static_cast<int32_t>(r - kX86AddressSpan);
  return relative;
}

constexpr uint8_t kItaniumBranchSlots[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};

uint32_t ReadBits(const uint8_t* bundle, uint32_t bit, uint32_t width) {
  return (LoadU32(bundle + bit / 8) >> (bit & 7)) & ((1u << width) - 1);
}

void WriteBits(uint8_t* bundle, uint32_t bit, uint32_t width, uint32_t value) {
  const uint32_t mask = ((1u << width) - 1) << (bit & 7);
  const uint32_t word = LoadU32(bundle + bit / 8);
  StoreU32(bundle + bit / 8, (word & ~mask) | ((value << (bit & 7)) & mask));
}

}  // namespace

void ForwardX86(uint8_t* block, uint32_t length, uint32_t file_offset, bool jumps_too) {
  if (length <= 4) return;
  for (uint32_t i = 0; i < length - 4;) {
    const uint8_t opcode = block[i++];
    if (opcode != 0xE8 && !(jumps_too && opcode == 0xE9)) continue;
    const int64_t o = int64_t{i} + file_offset;
    StoreU32(block + i, static_cast<uint32_t>(AbsoluteTarget(static_cast<int32_t>(LoadU32(block + i)), o)));
    i += 4;
  }
}

void ForwardItanium(uint8_t* block, uint32_t length, uint32_t file_offset) {
  uint32_t bundle_number = file_offset >> 4;
  for (uint32_t i = 0; i + 21 < length; i += 16, ++bundle_number) {
    const int t = (block[i] & 0x1F) - 16;
    if (t < 0) continue;
    const uint8_t slots = kItaniumBranchSlots[t];
    for (uint32_t s = 0; s < 3; ++s) {
      if (!((slots >> s) & 1)) continue;
      const uint32_t start = 41 * s + 5;
      if (ReadBits(block + i, start + 37, 4) != 5) continue;
      const uint32_t field = ReadBits(block + i, start + 13, 20);
      WriteBits(block + i, start + 13, 20, (field + bundle_number) & 0xFFFFF);
    }
  }
}

void ForwardWordDelta(uint8_t* block, uint32_t length, uint32_t stride) {
  // The program adds, from the front, each word to the one a stride before it; undoing
  // that goes from the back.
  if (stride == 0 || length < stride + 2) return;
  uint32_t i = stride + ((length - stride - 2) & ~1u);
  for (;; i -= 2) {
    const uint16_t word = static_cast<uint16_t>(block[i] | block[i + 1] << 8);
    const uint16_t before = static_cast<uint16_t>(block[i - stride] | block[i - stride + 1] << 8);
    const uint16_t sent = static_cast<uint16_t>(word - before);
    block[i] = static_cast<uint8_t>(sent);
    block[i + 1] = static_cast<uint8_t>(sent >> 8);
    if (i == stride) break;
  }
}

void ForwardRipRelative(uint8_t* block, uint32_t length, uint32_t file_offset) {
  // The program subtracts the displacement's own offset in the entry; add it here. The
  // pattern bytes stay as they are and both sides skip the displacement, so both scans
  // meet the same patterns.
  constexpr uint32_t kMoveLength = 7;
  constexpr uint32_t kDisplacementAt = 3;
  for (uint32_t i = 0; i + kMoveLength <= length;) {
    if (!IsRipRelativeMove(block + i)) {
      ++i;
      continue;
    }
    const uint32_t position = i + kDisplacementAt + file_offset;
    StoreU32(block + i + kDisplacementAt, LoadU32(block + i + kDisplacementAt) + position);
    i += kMoveLength;
  }
}

std::vector<uint8_t> ForwardFilter(const FilterRun& run, const uint8_t* block) {
  const uint32_t offset = static_cast<uint32_t>(run.start);
  switch (run.kind) {
    case FilterKind::kDelta:
      return ForwardDelta(block, run.length, run.param0);
    case FilterKind::kRgb:
      return ForwardRgb(block, run.length, run.param0, run.param1);
    case FilterKind::kAudio:
      return ForwardAudio(block, run.length, run.param0);
    default:
      break;
  }
  std::vector<uint8_t> sent(block, block + run.length);
  if (run.kind == FilterKind::kItanium) {
    ForwardItanium(sent.data(), run.length, offset);
  } else if (run.kind == FilterKind::kWordDelta) {
    ForwardWordDelta(sent.data(), run.length, run.param0);
  } else if (run.kind == FilterKind::kRipRelative) {
    ForwardRipRelative(sent.data(), run.length, offset);
  } else {
    ForwardX86(sent.data(), run.length, offset, run.kind == FilterKind::kE8E9);
  }
  return sent;
}

}  // namespace pack
