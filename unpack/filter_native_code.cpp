// Native filters for executable code: x86 call/jump targets and IA-64 branch bundles.
// The block lies at memory[0, length); lengths at or above kCodeBlockLimit are left alone,
// so every access stays below the global area.
#include <bit>
#include <cstring>

#include "unpack/filter_layout.h"
#include "unpack/filter_native.h"

namespace {

constexpr uint32_t kCodeBlockLimit = kFilterGlobalAddress;
// Targets are rewritten only within this file size.
constexpr int32_t kCallTargetRange = 0x1000000;
// Opcode byte plus 4-byte target: a shorter tail holds no complete call.
constexpr uint32_t kCallSize = 5;
constexpr uint32_t kBundleSize = 16;
// Last bundle start: bit fields are read as 32-bit words at up to byte 15 + 3 of a bundle.
constexpr uint32_t kBundleTail = 21;

// First position in [i, end) holding a call opcode (0xE8, or 0xE9 too when also_e9), or end.
// Eight bytes at a time: a byte equal to the opcode becomes zero, and the lowest flagged
// byte of the zero-byte test is always a true one.
uint32_t FindCallOpcode(const uint8_t* memory, uint32_t i, uint32_t end, bool also_e9) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  const uint64_t mask = also_e9 ? 0xFE * kOnes : 0xFF * kOnes;
  for (; i + 8 <= end; i += 8) {
    uint64_t word;
    memcpy(&word, memory + i, 8);
    word = (word & mask) ^ (0xE8 * kOnes);
    uint64_t zero = (word - kOnes) & ~word & kHighs;
    if (zero != 0) return i + uint32_t(std::countr_zero(zero) / 8);
  }
  const uint8_t byte_mask = also_e9 ? 0xFE : 0xFF;
  while (i < end && (memory[i] & byte_mask) != 0xE8) i++;
  return i;
}

uint32_t GetBits(const uint8_t* bundle, uint32_t bit, uint32_t width) {
  return (LoadLe32(bundle + bit / 8) >> (bit & 7)) & ((1u << width) - 1);
}

void SetBits(uint8_t* bundle, uint32_t bit, uint32_t width, uint32_t value) {
  uint32_t mask = ((1u << width) - 1) << (bit & 7);
  uint8_t* word = bundle + bit / 8;
  StoreLe32(word, (LoadLe32(word) & ~mask) | ((value << (bit & 7)) & mask));
}

}  // namespace

void NativeE8(uint8_t* memory, uint32_t length, uint32_t file_offset, bool also_e9) {
  if (length >= kCodeBlockLimit || length < kCallSize) return;
  const uint32_t last_opcode_end = length - (kCallSize - 1);  // opcodes lie below this
  for (uint32_t i = 0; i < last_opcode_end;) {
    i = FindCallOpcode(memory, i, last_opcode_end, also_e9);
    if (i == last_opcode_end) return;
    i++;
    uint32_t offset = i + file_offset;  // just after the opcode, wrapping like the stream's counter
    int32_t target = int32_t(LoadLe32(memory + i));
    if (target < 0) {
      if (int32_t(uint32_t(target) + offset) >= 0) StoreLe32(memory + i, uint32_t(target + kCallTargetRange));
    } else if (target < kCallTargetRange) {
      StoreLe32(memory + i, uint32_t(target) - offset);
    }
    i += 4;
  }
}

void NativeItanium(uint8_t* memory, uint32_t length, uint32_t file_offset) {
  // Which of the three instruction slots may hold a branch, by bundle template.
  static constexpr uint8_t kBranchSlots[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  if (length >= kCodeBlockLimit || length <= kBundleTail) return;
  uint32_t bundle_number = file_offset >> 4;
  for (uint32_t i = 0; i < length - kBundleTail; i += kBundleSize, bundle_number++) {
    uint8_t* bundle = memory + i;
    int32_t template_index = int32_t(bundle[0] & 0x1F) - 16;
    if (template_index < 0) continue;
    uint8_t slots = kBranchSlots[template_index];
    for (uint32_t slot = 0; slot < 3; slot++) {
      if (!(slots & (1u << slot))) continue;
      uint32_t start = 41 * slot + 5;
      if (GetBits(bundle, start + 37, 4) != 5) continue;
      uint32_t target = GetBits(bundle, start + 13, 20);
      SetBits(bundle, start + 13, 20, (target - bundle_number) & 0xFFFFF);
    }
  }
}
