// Every native filter against a slow reference written word for word from the filter rules
// (one byte at a time, every position through a masked memory helper), on random memory:
// coded bytes that no encoder would produce, stale bytes around the block, hostile parameters
// and lengths at every alignment. The whole memory must come out identical, not only the
// output, so a fast filter that writes or reads one byte too far shows here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "tests/unit/filter_native/audio_reference.h"
#include "tests/unit/filter_native/native_memory.h"
#include "unpack/filter_native.h"

using namespace filtertest;
using Bytes = std::vector<uint8_t>;

namespace {

// The reference machine's memory: every access masked as the rules say.
struct RefMemory {
  uint8_t* m;
  uint8_t Get(int64_t a) const { return m[a & kFilterMemoryMask]; }
  void Set(int64_t a, uint8_t v) { m[a & kFilterMemoryMask] = v; }
  uint32_t Get32(int64_t a) const {
    return uint32_t(Get(a)) | uint32_t(Get(a + 1)) << 8 | uint32_t(Get(a + 2)) << 16 | uint32_t(Get(a + 3)) << 24;
  }
  void Set32(int64_t a, uint32_t v) {
    for (int k = 0; k < 4; k++) Set(a + k, uint8_t(v >> (8 * k)));
  }
  void SetGlobal(uint32_t offset, uint32_t v) { Set32(kFilterGlobalAddress + offset, v); }
};

void RefE8(uint8_t* memory, uint32_t length, uint32_t reg6, bool e9) {
  RefMemory mem{memory};
  if (length >= 0x3C000) return;
  const uint32_t f = reg6;
  for (int64_t i = 0; i < int64_t(length) - 4;) {
    uint8_t b = mem.Get(i);
    i += 1;
    if (b == 0xE8 || (e9 && b == 0xE9)) {
      int64_t o = int64_t(uint32_t(uint32_t(i) + f));  // offset just after the opcode, 32-bit
      int32_t a = int32_t(mem.Get32(i));
      // "a + o >= 0" in the 32-bit arithmetic of the machine.
      if (a < 0 && int32_t(uint32_t(a) + uint32_t(o)) >= 0)
        mem.Set32(i, uint32_t(a) + 0x1000000);
      else if (a >= 0 && a < 0x1000000)
        mem.Set32(i, uint32_t(a) - uint32_t(o));
      i += 4;
    }
  }
}

uint32_t RefBits(const RefMemory& mem, int64_t bundle, uint32_t bit, uint32_t width) {
  return (mem.Get32(bundle + bit / 8) >> (bit & 7)) & ((1u << width) - 1);
}

void RefItanium(uint8_t* memory, uint32_t length, uint32_t reg6) {
  RefMemory mem{memory};
  static const uint8_t kMasks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  if (length >= 0x3C000) return;
  uint32_t f = reg6 >> 4;
  for (int64_t i = 0; i < int64_t(length) - 21; i += 16, f++) {
    int t = int(mem.Get(i) & 0x1F) - 16;
    if (t < 0 || kMasks[t] == 0) continue;
    for (uint32_t s = 0; s < 3; s++) {
      if (!(kMasks[t] & (1u << s))) continue;
      uint32_t start = 41 * s + 5;
      if (RefBits(mem, i, start + 37, 4) != 5) continue;
      uint32_t bit = start + 13;
      uint32_t field = (RefBits(mem, i, bit, 20) - f) & 0xFFFFF;
      uint32_t mask = 0xFFFFFu << (bit & 7);
      int64_t word = i + bit / 8;
      mem.Set32(word, (mem.Get32(word) & ~mask) | (field << (bit & 7)));
    }
  }
}

void RefDelta(uint8_t* memory, uint32_t length, uint32_t reg0) {
  RefMemory mem{memory};
  mem.SetGlobal(0x20, length);
  if (length >= 0x1E000) return;
  int64_t q = 0;
  for (uint32_t c = 0; c < reg0; c++) {
    uint8_t previous = 0;
    int64_t p = int64_t(length) + c;
    if (p >= 2 * int64_t(length)) break;  // no later channel has a position either
    for (; p < 2 * int64_t(length); p += reg0) {
      previous = uint8_t(previous - mem.Get(q++));
      mem.Set(p, previous);
    }
  }
}

void RefRgb(uint8_t* memory, uint32_t length, uint32_t reg0, uint32_t reg1) {
  RefMemory mem{memory};
  mem.SetGlobal(0x20, length);
  if (length >= 0x1E000) return;
  const int64_t w = int64_t(reg0) - 3, r = reg1, d = length;
  int64_t q = 0;
  for (int64_t c = 0; c < 3; c++) {
    int prev = 0;
    for (int64_t i = c; i < length; i += 3) {
      int prediction = prev;
      if (i - w >= 3) {
        int up = mem.Get(d + i - w), upleft = mem.Get(d + i - w - 3);
        int pred = prev + up - upleft;
        int pa = std::abs(pred - prev), pb = std::abs(pred - up), pc = std::abs(pred - upleft);
        prediction = (pa <= pb && pa <= pc) ? prev : (pb <= pc ? up : upleft);
      }
      prev = uint8_t(prediction - mem.Get(q++));
      mem.Set(d + i, uint8_t(prev));
    }
  }
  for (int64_t i = r; i < int64_t(length) - 2; i += 3) {
    mem.Set(d + i, uint8_t(mem.Get(d + i) + mem.Get(d + i + 1)));
    mem.Set(d + i + 2, uint8_t(mem.Get(d + i + 2) + mem.Get(d + i + 1)));
  }
}

void RefAudio(uint8_t* memory, uint32_t length, uint32_t reg0) {
  RefMemory mem{memory};
  mem.SetGlobal(0x20, length);
  if (length >= 0x1E000) return;
  const int64_t d = length;
  int64_t q = 0;
  for (uint32_t c = 0; c < reg0 && c < length; c++) {
    AudioReferenceChannel channel;
    for (int64_t i = c; i < length; i += reg0) {
      const uint8_t predicted = channel.Predict();
      mem.Set(d + i, channel.Take(predicted, mem.Get(q++)));
    }
  }
}

void RefUpcase(uint8_t* memory, uint32_t length) {
  RefMemory mem{memory};
  if (length >= 0x1E000) return;
  int64_t src = 0, dst = length;
  while (src < length) {
    uint8_t b = mem.Get(src++);
    if (b == 2) {
      uint8_t b2 = mem.Get(src++);
      b = b2 == 2 ? 2 : uint8_t(b2 - 32);
    }
    mem.Set(dst++, b);
  }
  mem.SetGlobal(0x1C, uint32_t(dst - length));
  mem.SetGlobal(0x20, length);
}

// Memory that starts random and keeps what earlier cases left (stale bytes around the block,
// as in the machine); each case draws the block's bytes with fill, runs the native filter and
// the reference on two copies and compares the whole memory.
class Checker {
 public:
  explicit Checker(uint32_t seed) : rng(seed) {
    for (uint32_t i = 0; i < kFilterMemorySize; i += 4) StoreLe32(base_.data() + i, rng());
  }

  template <typename Fill, typename Native, typename Reference>
  void Run(uint32_t length, Fill fill, Native native, Reference reference, const char* what, uint32_t p0,
           uint32_t p1) {
    if (failures >= 5) return;  // enough to go on
    for (uint32_t i = 0; i < length && i < kFilterMemorySize; i++) base_.bytes[i] = fill();
    NativeMemory slow;
    slow.bytes = base_.bytes;
    native(base_.data(), length);
    reference(slow.data(), length);
    if (base_.bytes != slow.bytes) {
      uint32_t at = 0;
      while (base_.bytes[at] == slow.bytes[at]) at++;
      ADD_FAILURE() << what << ": length " << length << " parameters " << p0 << " " << p1
                    << ": first difference at " << at << " (" << int(base_.bytes[at]) << " instead of "
                    << int(slow.bytes[at]) << ")";
      base_.bytes = slow.bytes;
      failures++;
    }
  }

  std::mt19937 rng;
  int failures = 0;

 private:
  NativeMemory base_;
};

std::vector<uint32_t> Lengths(std::mt19937& rng, uint32_t limit) {
  std::vector<uint32_t> lengths;
  for (uint32_t n = 0; n <= 80; n++) lengths.push_back(n);
  // 134: with 4 audio channels the first two have one byte after a whole period of the others.
  for (uint32_t n : {127u, 128u, 129u, 134u, 255u, 256u, 257u, 1000u, 4095u, 4096u, 4097u}) lengths.push_back(n);
  for (int k = 0; k < 6; k++) lengths.push_back(rng() % limit);
  lengths.push_back(limit - 1);
  lengths.push_back(limit);
  return lengths;
}

}  // namespace

TEST(NativeReference, CallTargets) {
  Checker check(21);
  std::mt19937& rng = check.rng;
  for (uint32_t length : Lengths(rng, 0x3C000)) {
    for (uint32_t offset : {0u, 1u, 0xFFFFFu, 0x1000000u, 0x7FFFFFFFu, 0xFFFFFFF0u, uint32_t(rng())}) {
      for (bool e9 : {false, true}) {
        // Opcodes of both kinds in runs and alone, targets near both ends of the file range.
        auto fill = [&] {
          uint32_t pick = rng() % 16;
          return uint8_t(pick < 3 ? 0xE8 : pick < 5 ? 0xE9 : pick < 7 ? 0xFF : pick < 9 ? 0x00 : pick < 10 ? 0x01 : rng());
        };
        check.Run(length, fill, [&](uint8_t* m, uint32_t n) { NativeE8(m, n, offset, e9); },
                [&](uint8_t* m, uint32_t n) { RefE8(m, n, offset, e9); }, e9 ? "E8E9" : "E8", offset, 0);
      }
    }
  }
}

TEST(NativeReference, Itanium) {
  Checker check(22);
  std::mt19937& rng = check.rng;
  for (uint32_t length : Lengths(rng, 0x3C000)) {
    for (uint32_t offset : {0u, 0x10u, 0x123456u, 0xFFFFFFFFu, uint32_t(rng())}) {
      // Opcode nibbles of 5 often, so that every slot of every template is rewritten.
      auto fill = [&] { return rng() % 3 == 0 ? uint8_t(0x55) : uint8_t(rng()); };
      check.Run(length, fill, [&](uint8_t* m, uint32_t n) { NativeItanium(m, n, offset); },
              [&](uint8_t* m, uint32_t n) { RefItanium(m, n, offset); }, "ITANIUM", offset, 0);
    }
  }
}

TEST(NativeReference, Delta) {
  Checker check(23);
  std::mt19937& rng = check.rng;
  for (uint32_t length : Lengths(rng, 0x1E000)) {
    for (uint32_t channels : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 16u, 31u, 100u, length, length + 1, 0xFFFFFFFFu}) {
      auto fill = [&] { return uint8_t(rng()); };
      check.Run(length, fill, [&](uint8_t* m, uint32_t n) { NativeDelta(m, n, channels); },
              [&](uint8_t* m, uint32_t n) { RefDelta(m, n, channels); }, "DELTA", channels, 0);
    }
  }
}

TEST(NativeReference, Rgb) {
  Checker check(24);
  std::mt19937& rng = check.rng;
  for (uint32_t length : Lengths(rng, 0x1E000)) {
    for (uint32_t width : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 12u, 30u, 31u, 48u, 51u, 99u, 192u, 300u, 3u * 640,
                           3u * 640 + 3, 0x1E001u, 0xFFFFFFFFu}) {
      const uint32_t red = width < 8 ? width % 4 : rng() % 4;
      // Smooth bytes (a real image's residues are small) and random ones alike.
      const bool smooth = rng() % 2;
      auto fill = [&] { return uint8_t(smooth ? rng() % 5 + 254 : rng()); };
      check.Run(length, fill, [&](uint8_t* m, uint32_t n) { NativeRgb(m, n, width, red); },
              [&](uint8_t* m, uint32_t n) { RefRgb(m, n, width, red); }, "RGB", width, red);
    }
  }
  // Red positions beyond the first pixel and hostile ones.
  for (uint32_t red : {3u, 5u, 100u, 0x1E000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    auto fill = [&] { return uint8_t(rng()); };
    check.Run(999, fill, [&](uint8_t* m, uint32_t n) { NativeRgb(m, n, 300, red); },
            [&](uint8_t* m, uint32_t n) { RefRgb(m, n, 300, red); }, "RGB", 300, red);
  }
}

TEST(NativeReference, Audio) {
  Checker check(25);
  std::mt19937& rng = check.rng;
  for (uint32_t length : Lengths(rng, 0x1E000)) {
    for (uint32_t channels : {0u, 1u, 2u, 3u, 4u, 5u, 8u, 13u, 33u, length, 0xFFFFFFFFu}) {
      // Random coded bytes (the weights then wander to their limits) and small ones.
      const uint32_t spread = rng() % 3 == 0 ? 256 : rng() % 2 == 0 ? 7 : 40;
      auto fill = [&] { return uint8_t(rng() % spread - spread / 2); };
      check.Run(length, fill, [&](uint8_t* m, uint32_t n) { NativeAudio(m, n, channels); },
              [&](uint8_t* m, uint32_t n) { RefAudio(m, n, channels); }, "AUDIO", channels, spread);
    }
  }
}

TEST(NativeReference, AudioWeightsAtTheirLimits) {
  // Long runs that push one weight the same way for a whole block: every weight reaches both
  // of its limits, where the adjustment must stop.
  Checker check(26);
  std::mt19937& rng = check.rng;
  for (int pattern = 0; pattern < 12; pattern++) {
    uint32_t n = 0;
    auto fill = [&] {
      n++;
      switch (pattern % 4) {
        case 0: return uint8_t((n / 3) % 2 ? 0x7F : 0x80);
        case 1: return uint8_t(n % 2 ? 0x40 : 0xC0);
        case 2: return uint8_t((n / 7) % 2 ? 0x20 : 0xE0);
        default: return uint8_t(rng() % 2 ? n : 0x80);
      }
    };
    for (uint32_t channels : {1u, 2u, 3u, 4u, 6u}) {
      n = 0;
      check.Run(0x1DFFF - pattern, fill, [&](uint8_t* m, uint32_t len) { NativeAudio(m, len, channels); },
              [&](uint8_t* m, uint32_t len) { RefAudio(m, len, channels); }, "AUDIO", channels, pattern);
    }
  }
}

TEST(NativeReference, Upcase) {
  Checker check(27);
  std::mt19937& rng = check.rng;
  for (uint32_t length : Lengths(rng, 0x1E000)) {
    auto fill = [&] { return rng() % 4 == 0 ? uint8_t(2) : uint8_t(rng()); };
    check.Run(length, fill, [&](uint8_t* m, uint32_t n) { NativeUpcase(m, n); },
            [&](uint8_t* m, uint32_t n) { RefUpcase(m, n); }, "UPCASE", 0, 0);
  }
}
