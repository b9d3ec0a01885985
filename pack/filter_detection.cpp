// Filter choice (see filter_detection.h). Cells of the entry are judged one by one and
// equal neighbours merged, so a filtered range follows a code section or a table without
// needing its exact borders; headers of known media name their layout outright.
#include "pack/filter_detection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "pack/filter_forward.h"
#include "pack/lz_encoder.h"

namespace pack {
namespace {

constexpr size_t kCellSize = size_t{1} << 16;

uint32_t LoadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Order-0 entropy in bits per byte.
double Entropy(const std::array<uint32_t, 256>& counts, size_t total) {
  double bits = 0;
  for (uint32_t c : counts) {
    if (c != 0) bits -= c * std::log2(static_cast<double>(c) / total);
  }
  return total == 0 ? 0 : bits / total;
}

// Runs of one kind over [start, end), cut to the kind's longest block; unit keeps each
// cut on whole lines, frames or bundles.
void AddRuns(std::vector<FilterRun>& runs, FilterRun shape, uint64_t start, uint64_t end, uint32_t unit) {
  const uint32_t longest = MaxBlockFor(shape.kind) / unit * unit;
  for (uint64_t at = start; at < end;) {
    const uint64_t length = std::min<uint64_t>(longest, end - at);
    shape.start = at;
    shape.length = static_cast<uint32_t>(length);
    runs.push_back(shape);
    at += length;
  }
}

size_t QuickPackedSize(const uint8_t* bytes, size_t size) {
  LzEncoder encoder(kLzFastestLevel);
  return encoder.EncodeEntry(bytes, size, false).size();
}

// Sound samples: the audio filter predicts each byte of a frame on its own; the word
// delta (an interpreted program) keeps the carry between a sample's two bytes, which
// wins on smooth, loud signals. A trial pack of the first block picks one.
FilterKind SoundFilterFor(const uint8_t* samples, size_t size, uint32_t frame) {
  if (frame % 2 != 0) return FilterKind::kAudio;  // words need whole samples
  const uint32_t block = static_cast<uint32_t>(std::min<size_t>(size, kMaxMediaFilterBlock / frame * frame));
  const std::vector<uint8_t> audio = ForwardAudio(samples, block, frame);
  std::vector<uint8_t> words(samples, samples + block);
  ForwardWordDelta(words.data(), block, frame);
  return QuickPackedSize(words.data(), block) < QuickPackedSize(audio.data(), block) ? FilterKind::kWordDelta
                                                                                    : FilterKind::kAudio;
}

// 16-bit PCM in a RIFF/WAVE file: the sample data, filtered frame by frame.
bool ChooseForWave(const uint8_t* data, size_t size, std::vector<FilterRun>& runs) {
  if (size < 44 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  uint32_t frame = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t chunk = LoadU32(data + at + 4);
    const uint8_t* body = data + at + 8;
    if (std::memcmp(data + at, "fmt ", 4) == 0 && chunk >= 16 && at + 8 + 16 <= size) {
      const bool pcm16 = LoadU16(body) == 1 && LoadU16(body + 14) == 16;
      frame = pcm16 ? LoadU16(body + 12) : 0;  // bytes per frame
    } else if (std::memcmp(data + at, "data", 4) == 0) {
      if (frame == 0 || frame > kMaxDeltaChannels) return false;
      const uint64_t end = std::min<uint64_t>(size, at + 8 + uint64_t{chunk});
      const uint64_t start = at + 8;
      const uint64_t whole = start + (end - start) / frame * frame;
      if (whole - start < 2 * frame) return false;
      AddRuns(runs, {SoundFilterFor(data + start, whole - start, frame), 0, 0, frame, 0}, start, whole, frame);
      return true;
    }
    at += 8 + uint64_t{chunk} + (chunk & 1);
  }
  return false;
}

// Uncompressed 24-bit BMP whose lines are whole pixels (no padding).
bool ChooseForBitmap(const uint8_t* data, size_t size, std::vector<FilterRun>& runs) {
  if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t pixels = LoadU32(data + 10);
  const uint32_t width = LoadU32(data + 18);
  if (LoadU32(data + 14) < 40 || LoadU16(data + 28) != 24 || LoadU32(data + 30) != 0) return false;
  const uint64_t line = uint64_t{width} * 3;
  if (width == 0 || line % 4 != 0 || line > kMaxMediaFilterBlock / 2 || pixels >= size) return false;
  const uint64_t lines = (size - pixels) / line;
  if (lines < 2) return false;
  // Lines are blue, green, red: green is subtracted from the bytes on its both sides.
  AddRuns(runs, {FilterKind::kRgb, 0, 0, static_cast<uint32_t>(line), 0}, pixels, pixels + lines * line,
          static_cast<uint32_t>(line));
  return true;
}

// A PE image for IA-64: the whole file in bundle-aligned runs.
bool ChooseForItanium(const uint8_t* data, size_t size, std::vector<FilterRun>& runs) {
  if (size < 0x40 || data[0] != 'M' || data[1] != 'Z') return false;
  const uint32_t pe = LoadU32(data + 0x3C);
  if (uint64_t{pe} + 6 > size || std::memcmp(data + pe, "PE\0\0", 4) != 0) return false;
  constexpr uint16_t kMachineIa64 = 0x200;
  if (LoadU16(data + pe + 4) != kMachineIa64) return false;
  AddRuns(runs, {FilterKind::kItanium, 0, 0, 0, 0}, 0, size / 16 * 16, 16);
  return true;
}

struct CellChoice {
  bool filtered = false;
  FilterKind kind = FilterKind::kE8;
  uint32_t param0 = 0;
  bool rip_relative = false;  // x86-64 code: the RIP-relative program chained after kind
  bool operator==(const CellChoice& other) const {
    return filtered == other.filtered &&
           (!filtered || (kind == other.kind && param0 == other.param0 && rip_relative == other.rip_relative));
  }
};

// x86-64 code addresses its data RIP-relative; 32-bit code almost never shows the
// pattern (0x48 is a one-byte instruction there).
bool RipRelativeDense(const uint8_t* cell, size_t size) {
  size_t count = 0;
  for (size_t i = 0; i + 7 <= size; ++i) {
    if (IsRipRelativeMove(cell + i)) {
      ++count;
      i += 6;
    }
  }
  return count * 256 >= size;
}

// Entropy only suggests a delta: LZ may find more in the raw bytes (repeated records,
// pictures with flat areas). A quick pack of both forms decides.
bool DeltaPacksSmaller(const uint8_t* cell, size_t size, uint32_t channels) {
  const std::vector<uint8_t> delta = ForwardDelta(cell, static_cast<uint32_t>(size), channels);
  return QuickPackedSize(delta.data(), delta.size()) * 10 < QuickPackedSize(cell, size) * 9;
}

// previous: the choice for the cell before. A table that goes on keeps its delta and
// channel count without another trial pack (those cost more than all the rest; the best
// count by entropy wavers between multiples of the record size from cell to cell).
CellChoice JudgeCell(const uint8_t* cell, size_t size, const CellChoice& previous) {
  switch (JudgeX86(cell, size)) {
    case X86Verdict::kCalls:
      return {true, FilterKind::kE8, 0, RipRelativeDense(cell, size)};
    case X86Verdict::kCallsAndJumps:
      return {true, FilterKind::kE8E9, 0, RipRelativeDense(cell, size)};
    case X86Verdict::kNone:
      break;
  }
  const uint32_t channels = JudgeDelta(cell, size);
  if (channels == 0) return {};
  if (previous.filtered && previous.kind == FilterKind::kDelta) return previous;
  if (DeltaPacksSmaller(cell, size, channels)) return {true, FilterKind::kDelta, channels};
  return {};
}

}  // namespace

X86Verdict JudgeX86(const uint8_t* cell, size_t size) {
  // A CALL or JMP operand is plausible when it points less than 16 MB away: its top
  // byte is 0x00 or 0xFF. Compiled code has one plausible CALL every few hundred bytes.
  size_t calls = 0, odd_calls = 0, jumps = 0;
  for (size_t i = 0; i + 4 < size; ++i) {
    if (cell[i] != 0xE8 && cell[i] != 0xE9) continue;
    const uint8_t top = cell[i + 4];
    const bool plausible = top == 0x00 || top == 0xFF;
    if (cell[i] == 0xE8) {
      (plausible ? calls : odd_calls) += 1;
    } else if (plausible) {
      ++jumps;
    }
    if (plausible) i += 4;
  }
  if (calls * 500 < size || calls < 2 * odd_calls) return X86Verdict::kNone;
  return jumps * 4 >= calls ? X86Verdict::kCallsAndJumps : X86Verdict::kCalls;
}

uint32_t JudgeDelta(const uint8_t* cell, size_t size) {
  if (size < 4 * kMaxDeltaChannels) return 0;
  std::array<uint32_t, 256> counts{};
  for (size_t i = 0; i < size; ++i) ++counts[cell[i]];
  const double raw = Entropy(counts, size);
  uint32_t best = 0;
  double best_bits = raw;
  for (uint32_t channels = 1; channels <= kMaxDeltaChannels; ++channels) {
    counts.fill(0);
    for (size_t i = channels; i < size; ++i) ++counts[static_cast<uint8_t>(cell[i] - cell[i - channels])];
    const double bits = Entropy(counts, size - channels);
    if (bits < best_bits) {
      best_bits = bits;
      best = channels;
    }
  }
  // Order-0 entropy flatters deltas against what LZ finds in the raw bytes, so only a
  // large drop counts: tables of slowly changing numbers, samples, pixels.
  return best != 0 && best_bits < raw * 0.75 && raw > 3.0 ? best : 0;
}

std::vector<FilterRun> ChooseFilterRuns(const uint8_t* data, size_t size) {
  std::vector<FilterRun> runs;
  if (ChooseForWave(data, size, runs) || ChooseForBitmap(data, size, runs) ||
      ChooseForItanium(data, size, runs)) {
    return runs;
  }
  CellChoice open;
  uint64_t open_start = 0;
  auto close = [&](uint64_t end) {
    if (!open.filtered) return;
    const size_t first = runs.size();
    AddRuns(runs, {open.kind, 0, 0, open.param0, 0}, open_start, end, std::max<uint32_t>(open.param0, 1));
    if (!open.rip_relative) return;
    // Each code run gets the RIP-relative program chained on the same range.
    std::vector<FilterRun> chained;
    for (size_t i = first; i < runs.size(); ++i) {
      chained.push_back(runs[i]);
      chained.push_back({FilterKind::kRipRelative, runs[i].start, runs[i].length, 0, 0});
    }
    runs.resize(first);
    runs.insert(runs.end(), chained.begin(), chained.end());
  };
  for (uint64_t at = 0; at < size; at += kCellSize) {
    const size_t cell = static_cast<size_t>(std::min<uint64_t>(kCellSize, size - at));
    const CellChoice choice = JudgeCell(data + at, cell, open);
    if (!(choice == open)) {
      close(at);
      open = choice;
      open_start = at;
    }
  }
  close(size);
  return runs;
}

}  // namespace pack
