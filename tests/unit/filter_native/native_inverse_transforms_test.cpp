// Native filters must exactly undo the transforms a compressor applies. The forward
// transforms here are written from the filter rules, independently of the decoder, and run
// on random blocks of many sizes and parameters.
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

Bytes RandomBlock(std::mt19937& rng, uint32_t length, uint32_t smoothness) {
  Bytes b(length);
  uint8_t v = 0;
  for (uint8_t& x : b) {
    v = uint8_t(v + (smoothness == 0 ? rng() : rng() % smoothness));
    x = v;
  }
  return b;
}

// Calls whose relative target lies in the file become absolute; the encoder scans like the
// decoder, skipping the four target bytes after each call opcode.
Bytes ForwardE8(Bytes b, uint32_t file_offset, bool e9) {
  const int32_t kRange = 0x1000000;
  for (uint32_t i = 0; b.size() > 4 && i < b.size() - 4;) {
    uint8_t op = b[i++];
    if (op != 0xE8 && !(e9 && op == 0xE9)) continue;
    int32_t x = int32_t(LoadLe32(&b[i]));
    int32_t o = int32_t(i + file_offset);
    if (x >= -o && x < kRange - o)
      StoreLe32(&b[i], uint32_t(x + o));
    else if (x >= kRange - o && x < kRange)
      StoreLe32(&b[i], uint32_t(x - kRange));
    i += 4;
  }
  return b;
}

constexpr uint8_t kBranchSlots[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
constexpr uint32_t kBundleTail = 21;

uint32_t GetField(const Bytes& b, uint32_t at, uint32_t bit, uint32_t width) {
  uint32_t v = 0;
  for (uint32_t k = 0; k < width; k++) v |= uint32_t((b[at + (bit + k) / 8] >> ((bit + k) & 7)) & 1) << k;
  return v;
}

void SetField(Bytes& b, uint32_t at, uint32_t bit, uint32_t width, uint32_t value) {
  for (uint32_t k = 0; k < width; k++) {
    uint32_t pos = bit + k;
    uint8_t& byte = b[at + pos / 8];
    byte = uint8_t((byte & ~(1u << (pos & 7))) | (((value >> k) & 1) << (pos & 7)));
  }
}

// Gives random branch slots the branch opcode 5, so that the filter has work to do.
void MarkBranches(Bytes& b, std::mt19937& rng) {
  for (uint32_t i = 0; b.size() > kBundleTail && i < b.size() - kBundleTail; i += 16) {
    int t = (b[i] & 0x1F) - 16;
    if (t < 0) continue;
    for (uint32_t slot = 0; slot < 3; slot++)
      if ((kBranchSlots[t] & (1u << slot)) && rng() % 2) SetField(b, i, 41 * slot + 5 + 37, 4, 5);
  }
}

// Branch targets become absolute: the bundle number is added where the opcode is 5.
Bytes ForwardItanium(Bytes b, uint32_t file_offset) {
  uint32_t bundle = file_offset >> 4;
  for (uint32_t i = 0; b.size() > kBundleTail && i < b.size() - kBundleTail; i += 16, bundle++) {
    int t = (b[i] & 0x1F) - 16;
    if (t < 0) continue;
    for (uint32_t slot = 0; slot < 3; slot++) {
      uint32_t start = 41 * slot + 5;
      if ((kBranchSlots[t] & (1u << slot)) && GetField(b, i, start + 37, 4) == 5)
        SetField(b, i, start + 13, 20, (GetField(b, i, start + 13, 20) + bundle) & 0xFFFFF);
    }
  }
  return b;
}

Bytes ForwardDelta(const Bytes& plain, uint32_t channels) {
  Bytes coded;
  for (uint32_t c = 0; c < channels; c++) {
    uint8_t prev = 0;
    for (uint32_t p = c; p < plain.size(); p += channels) {
      coded.push_back(uint8_t(prev - plain[p]));
      prev = plain[p];
    }
  }
  return coded;
}

// Width is a whole number of pixels (two or more), so every prediction looks at bytes of its
// own channel that are already decoded.
Bytes ForwardRgb(Bytes plain, uint32_t width, uint32_t red) {
  const uint32_t n = uint32_t(plain.size());
  for (uint32_t i = red; i + 2 < n; i += 3) {
    plain[i] = uint8_t(plain[i] - plain[i + 1]);
    plain[i + 2] = uint8_t(plain[i + 2] - plain[i + 1]);
  }
  Bytes coded;
  for (uint32_t c = 0; c < 3; c++) {
    int prev = 0;
    for (uint32_t i = c; i < n; i += 3) {
      int predicted = prev;
      if (i >= width) {
        int up = plain[i - width + 3], upleft = plain[i - width];
        int p = prev + up - upleft;
        int pa = std::abs(p - prev), pb = std::abs(p - up), pc = std::abs(p - upleft);
        predicted = (pa <= pb && pa <= pc) ? prev : (pb <= pc ? up : upleft);
      }
      coded.push_back(uint8_t(predicted - plain[i]));
      prev = plain[i];
    }
  }
  return coded;
}

Bytes ForwardAudio(const Bytes& plain, uint32_t channels) {
  Bytes coded;
  for (uint32_t c = 0; c < channels; c++) {
    AudioReferenceChannel channel;
    for (uint32_t i = c; i < plain.size(); i += channels) {
      const uint8_t predicted = channel.Predict();
      const uint8_t b = uint8_t(predicted - plain[i]);
      coded.push_back(b);
      channel.Take(predicted, b);
    }
  }
  return coded;
}

Bytes ForwardUpcase(const Bytes& plain, std::mt19937& rng) {
  Bytes coded;
  for (uint8_t b : plain) {
    if (b == 2) {
      coded.push_back(2);
      coded.push_back(2);
    } else if (b != 0xE2 && rng() % 3 == 0) {
      coded.push_back(2);
      coded.push_back(uint8_t(b + 32));
    } else {
      coded.push_back(b);
    }
  }
  return coded;
}

const uint32_t kLengths[] = {0, 1, 4, 5, 6, 21, 22, 37, 100, 1000, 65536, 0x1DFFF};

}  // namespace

TEST(NativeInverseTransforms, CallTargetsRoundTrip) {
  std::mt19937 rng(1);
  for (uint32_t length : {0u, 4u, 5u, 6u, 100u, 4096u, 0x3BFFFu}) {
    for (uint32_t file_offset : {0u, 3u, 0x12345u, 0xFFFFFu}) {
      for (bool e9 : {false, true}) {
        Bytes plain(length);
        // Dense call opcodes and targets near the file range.
        for (uint32_t i = 0; i < length; i++) {
          uint32_t pick = rng() % 8;
          plain[i] = pick < 2 ? 0xE8 : pick < 3 ? 0xE9 : pick < 5 ? uint8_t(rng()) : pick < 6 ? 0xFF : 0x00;
        }
        Bytes coded = ForwardE8(plain, file_offset, e9);
        NativeMemory m;
        m.Load(coded);
        NativeE8(m.data(), length, file_offset, e9);
        ASSERT_TRUE(m.Range(0, length) == plain) << length << " " << file_offset << " " << e9;
      }
    }
  }
}

TEST(NativeInverseTransforms, ItaniumRoundTrip) {
  std::mt19937 rng(2);
  for (uint32_t length : kLengths) {
    for (uint32_t file_offset : {0u, 0x30u, 0xFFFFFFF0u}) {
      Bytes plain = RandomBlock(rng, length, 0);
      MarkBranches(plain, rng);
      NativeMemory m;
      m.Load(ForwardItanium(plain, file_offset));
      NativeItanium(m.data(), length, file_offset);
      ASSERT_TRUE(m.Range(0, length) == plain) << length << " " << file_offset;
    }
  }
}

TEST(NativeInverseTransforms, DeltaRoundTrip) {
  std::mt19937 rng(3);
  for (uint32_t length : kLengths)
    for (uint32_t channels : {1u, 2u, 3u, 4u, 7u, 32u}) {
      Bytes plain = RandomBlock(rng, length, 5);
      NativeMemory m;
      m.Load(ForwardDelta(plain, channels));
      NativeDelta(m.data(), length, channels);
      ASSERT_TRUE(m.Range(length, length) == plain) << length << " " << channels;
    }
}

TEST(NativeInverseTransforms, RgbRoundTrip) {
  std::mt19937 rng(4);
  for (uint32_t length : kLengths)
    // At width 3 the "up" byte is the one being decoded, whatever memory held before: an
    // encoder cannot predict it, so images one pixel wide are not filtered this way.
    for (uint32_t width : {6u, 30u, 300u, 3000u}) {
      for (uint32_t red : {0u, 1u, 2u}) {
        Bytes plain = RandomBlock(rng, length, 9);
        NativeMemory m;
        m.Load(ForwardRgb(plain, width, red));
        NativeRgb(m.data(), length, width, red);
        ASSERT_TRUE(m.Range(length, length) == plain) << length << " " << width << " " << red;
      }
    }
}

TEST(NativeInverseTransforms, AudioRoundTrip) {
  std::mt19937 rng(5);
  for (uint32_t length : kLengths)
    for (uint32_t channels : {1u, 2u, 4u, 6u, 16u, 17u, 40u}) {
      // A triangle wave with noise, so the predictor's weights move.
      Bytes plain(length);
      for (uint32_t i = 0; i < length; i++) {
        int phase = int((i / channels) % 64);
        plain[i] = uint8_t(64 + 4 * (phase < 32 ? phase : 64 - phase) + int(rng() % 5));
      }
      NativeMemory m;
      m.Load(ForwardAudio(plain, channels));
      NativeAudio(m.data(), length, channels);
      ASSERT_TRUE(m.Range(length, length) == plain) << length << " " << channels;
    }
}

TEST(NativeInverseTransforms, UpcaseRoundTrip) {
  std::mt19937 rng(6);
  for (uint32_t length : {0u, 1u, 2u, 100u, 5000u, 0xA000u}) {
    Bytes plain = RandomBlock(rng, length, 0);
    for (uint32_t i = 0; i < length; i += 7) plain[i] = 2;
    Bytes coded = ForwardUpcase(plain, rng);
    if (coded.size() >= 0x1E000) continue;
    NativeMemory m;
    m.Load(coded);
    NativeUpcase(m.data(), uint32_t(coded.size()));
    ASSERT_EQ(m.Global(kGlobalBlockLength), length);
    ASSERT_EQ(m.Global(kGlobalOutputPos), coded.size());
    ASSERT_TRUE(m.Range(uint32_t(coded.size()), length) == plain) << length;
  }
}
