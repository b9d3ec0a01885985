// Native filters for executable code: x86 call/jump targets and IA-64 branch bundles.
// The block lies at memory[0, length); lengths at or above kCodeBlockLimit are left alone,
// so every access stays below the global area. Both filters check the block length once and
// then work on plain pointers: every position they touch lies inside the block.
#include <bit>
#include <cstring>

#include "unpack/filter_layout.h"
#include "unpack/filter_native.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kCodeBlockLimit = kFilterGlobalAddress;
// Targets are rewritten only within this file size.
constexpr uint32_t kCallTargetRange = 0x1000000;
// Opcode byte plus 4-byte target: a shorter tail holds no complete call.
constexpr uint32_t kCallSize = 5;
constexpr uint32_t kBundleSize = 16;
// Last bundle start: the original rule reads bit fields as 32-bit words at up to byte 15 + 3.
constexpr uint32_t kBundleTail = 21;

#if defined(__SSE2__)
constexpr uint32_t kScanChunk = 32;

// Bit k set when byte k of the kScanChunk bytes at p is a call opcode (its value and-ed with
// keep equals 0xE8: keep is 0xFF for E8 alone, 0xFE for E8 and E9).
inline uint64_t CallOpcodeMask(const uint8_t* p, uint8_t keep) {
  const __m128i keep_v = _mm_set1_epi8(char(keep));
  const __m128i opcode = _mm_set1_epi8(char(0xE8));
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  a = _mm_cmpeq_epi8(_mm_and_si128(a, keep_v), opcode);
  b = _mm_cmpeq_epi8(_mm_and_si128(b, keep_v), opcode);
  return uint64_t(uint32_t(_mm_movemask_epi8(a)) | (uint32_t(_mm_movemask_epi8(b)) << 16));
}
#else
constexpr uint32_t kScanChunk = 8;

// The same eight bytes at a time in a general register: opcode bytes become zero, each byte's
// "not zero" bit is found exactly (no borrow between bytes), and the eight flags are gathered
// into the low byte by one multiplication.
inline uint64_t CallOpcodeMask(const uint8_t* p, uint8_t keep) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
  uint64_t word;
  memcpy(&word, p, 8);
  word = (word & (keep * kOnes)) ^ (0xE8 * kOnes);
  const uint64_t nonzero = (((word & kLows) + kLows) | word) & ~kLows;
  const uint64_t zero = (nonzero ^ ~kLows) >> 7;  // bit 8k set for an opcode at byte k
  return (zero * 0x0102040810204080ull) >> 56;
}
#endif

// The call at `at` (its target bytes) seen from offset, the position just after the opcode
// counted from the start of the file: relative targets inside the file become absolute ones.
// A target in [0, range) loses the offset; a negative one that lands in the file gains the
// range. Written as masks, not branches: the target's sign is close to random on real code.
inline void ConvertCall(uint8_t* at, uint32_t offset) {
  const uint32_t target = LoadLe32(at);
  const uint32_t negative = 0 - (target >> 31);
  const uint32_t lands = ((target + offset) >> 31) - 1;  // all ones when target + offset >= 0
  const uint32_t in_range = 0 - uint32_t(target < kCallTargetRange);
  StoreLe32(at, target + (kCallTargetRange & negative & lands) - (offset & in_range));
}

}  // namespace

void NativeE8(uint8_t* memory, uint32_t length, uint32_t file_offset, bool also_e9) {
  if (length >= kCodeBlockLimit || length < kCallSize) return;
  const uint32_t end = length - (kCallSize - 1);  // opcodes lie below this
  const uint8_t keep = also_e9 ? 0xFE : 0xFF;
  // Opcodes are found a chunk at a time; after a call the next four bytes are its target and
  // never an opcode, so `next` (the first position that may hold one) can reach into the
  // following chunk by up to four bytes.
  uint32_t next = 0;
  uint32_t base = 0;
  for (; base + kScanChunk <= end; base += kScanChunk) {
    uint64_t mask = CallOpcodeMask(memory + base, keep);
    if (next > base) mask &= ~uint64_t(0) << (next - base);
    while (mask != 0) {
      const uint32_t at = base + uint32_t(std::countr_zero(mask));
      ConvertCall(memory + at + 1, at + 1 + file_offset);  // offset wraps like the stream's counter
      next = at + kCallSize;
      mask &= ~uint64_t(0) << (next - base);  // at most kScanChunk - 1 + kCallSize bits
    }
  }
  for (uint32_t i = next > base ? next : base; i < end;) {
    if ((memory[i] & keep) != 0xE8) {
      i++;
      continue;
    }
    ConvertCall(memory + i + 1, i + 1 + file_offset);
    i += kCallSize;
  }
}

void NativeItanium(uint8_t* memory, uint32_t length, uint32_t file_offset) {
  // Which of the three instruction slots may hold a branch, by the template's low five bits
  // (templates below 16 have none).
  static constexpr uint8_t kBranchSlots[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  if (length >= kCodeBlockLimit || length <= kBundleTail) return;
  uint32_t bundle_number = file_offset >> 4;
  // Each bundle as two 64-bit halves. Slot s starts at bit 41s + 5; its opcode is the 4-bit
  // field at start + 37 and its target the 20-bit field at start + 13. The six fields do not
  // overlap, so the slots may be taken in any order and the bundle is written back once.
  // Without branches: which slots change is close to random on real code.
  for (uint32_t i = 0; i < length - kBundleTail; i += kBundleSize, bundle_number++) {
    uint8_t* bundle = memory + i;
    uint64_t lo, hi;
    memcpy(&lo, bundle, 8);
    memcpy(&hi, bundle + 8, 8);
    const uint32_t slots = kBranchSlots[lo & 0x1F];
    constexpr uint64_t kField = 0xFFFFF;
    // Slot 0: target at bits 18..37, opcode at 42..45 (both in lo).
    const uint64_t take0 = 0 - uint64_t((slots & 1) & uint32_t(((lo >> 42) & 0xF) == 5));
    const uint64_t target0 = (lo >> 18) & kField;
    const uint64_t change0 = (target0 ^ ((target0 - bundle_number) & kField)) & take0;
    // Slot 1: target at bits 59..78 (lo 59..63, hi 0..14), opcode at 83..86 (hi 19..22).
    const uint64_t take1 = 0 - uint64_t(((slots >> 1) & 1) & uint32_t(((hi >> 19) & 0xF) == 5));
    const uint64_t target1 = ((lo >> 59) | (hi << 5)) & kField;
    const uint64_t change1 = (target1 ^ ((target1 - bundle_number) & kField)) & take1;
    // Slot 2: target at bits 100..119 (hi 36..55), opcode at 124..127 (hi 60..63).
    const uint64_t take2 = 0 - uint64_t(((slots >> 2) & 1) & uint32_t((hi >> 60) == 5));
    const uint64_t target2 = (hi >> 36) & kField;
    const uint64_t change2 = (target2 ^ ((target2 - bundle_number) & kField)) & take2;
    lo ^= (change0 << 18) | (change1 << 59);
    hi ^= (change1 >> 5) | (change2 << 36);
    memcpy(bundle, &lo, 8);
    memcpy(bundle + 8, &hi, 8);
  }
}
