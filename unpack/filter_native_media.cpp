// Native filters for tables, images and audio: per-channel deltas and predictors. The block
// lies at memory[0, length) and the output is written right after it; lengths at or above
// kMediaBlockLimit are refused, so input and output both fit below the global area.
#include <cstdlib>

#include "unpack/filter_layout.h"
#include "unpack/filter_native.h"

namespace {

constexpr uint32_t kMediaBlockLimit = kFilterGlobalAddress / 2;
constexpr uint32_t kRgbChannels = 3;
// The audio predictor re-tunes its weights every this many bytes of a channel.
constexpr uint32_t kAudioAdaptPeriod = 32;
constexpr int32_t kAudioWeightLimit = 16;

void SetOutputPosition(uint8_t* memory, uint32_t length) {
  StoreLe32(memory + kFilterGlobalAddress + kGlobalOutputPos, length);
}

// A channel number at or beyond length has no bytes; capping it keeps hostile counts cheap.
uint32_t UsefulChannels(uint32_t channels, uint32_t length) { return channels < length ? channels : length; }

// Of prev, up and upleft, the one nearest to prev + up - upleft (ties in that order). Written
// without branches: on image data the choice is close to random.
inline uint8_t PaethPredict(int prev, int up, int upleft) {
  int pa = abs(up - upleft), pb = abs(prev - upleft), pc = abs(prev + up - 2 * upleft);
  int other = upleft ^ ((up ^ upleft) & -int(pb <= pc));
  int take_prev = -int((pa <= pb) & (pa <= pc));
  return uint8_t(other ^ ((prev ^ other) & take_prev));
}

// The three channels decoded side by side: three independent chains run about three times as
// fast as one. Only for widths that are whole pixels, where up and upleft always belong to the
// byte's own channel, so the result is that of decoding the channels one after another.
void DecodeRgbChannelsTogether(const uint8_t* src, uint8_t* dst, uint32_t length, uint32_t width) {
  const uint8_t* in[kRgbChannels];
  in[0] = src;
  for (uint32_t c = 1; c < kRgbChannels; c++) in[c] = in[c - 1] + (length + kRgbChannels - c) / kRgbChannels;
  uint8_t p0 = 0, p1 = 0, p2 = 0;
  uint32_t i = 0;
  for (; i + kRgbChannels <= length && i < width; i += kRgbChannels) {
    dst[i] = p0 = uint8_t(p0 - *in[0]++);
    dst[i + 1] = p1 = uint8_t(p1 - *in[1]++);
    dst[i + 2] = p2 = uint8_t(p2 - *in[2]++);
  }
  for (; i + kRgbChannels <= length; i += kRgbChannels) {
    const uint8_t* upper = dst + (i - width);
    dst[i] = p0 = uint8_t(PaethPredict(p0, upper[3], upper[0]) - *in[0]++);
    dst[i + 1] = p1 = uint8_t(PaethPredict(p1, upper[4], upper[1]) - *in[1]++);
    dst[i + 2] = p2 = uint8_t(PaethPredict(p2, upper[5], upper[2]) - *in[2]++);
  }
  uint8_t prev[kRgbChannels] = {p0, p1, p2};
  for (uint32_t c = 0; i + c < length; c++) {  // the last, incomplete pixel
    uint32_t at = i + c;
    uint8_t predicted = at >= width ? PaethPredict(prev[c], dst[at - width + 3], dst[at - width]) : prev[c];
    dst[at] = uint8_t(predicted - *in[c]);
  }
}

struct AudioChannel {
  int prev = 0, prevdelta = 0;
  int d1 = 0, d2 = 0, d3 = 0;
  int k1 = 0, k2 = 0, k3 = 0;
  uint32_t errors[7] = {};

  uint8_t Decode(uint8_t coded, uint32_t n) {
    d3 = d2;
    d2 = prevdelta - d1;
    d1 = prevdelta;
    uint32_t pred = ((8u * uint32_t(prev) + uint32_t(k1) * uint32_t(d1) + uint32_t(k2) * uint32_t(d2) +
                      uint32_t(k3) * uint32_t(d3)) >> 3) & 0xFF;
    int r = int(pred) - coded;
    prevdelta = int8_t(uint8_t(r - prev));
    prev = r;

    int d = int(int8_t(coded)) * 8;
    const int tried[7] = {d, d - d1, d + d1, d - d2, d + d2, d - d3, d + d3};
    for (int e = 0; e < 7; e++) errors[e] += uint32_t(abs(tried[e]));
    if (n % kAudioAdaptPeriod == 0) Adapt();
    return uint8_t(r);
  }

  void Adapt() {
    int best = 0;
    for (int e = 1; e < 7; e++)
      if (errors[e] < errors[best]) best = e;
    for (uint32_t& e : errors) e = 0;
    switch (best) {
      case 1: if (k1 >= -kAudioWeightLimit) k1--; break;
      case 2: if (k1 < kAudioWeightLimit) k1++; break;
      case 3: if (k2 >= -kAudioWeightLimit) k2--; break;
      case 4: if (k2 < kAudioWeightLimit) k2++; break;
      case 5: if (k3 >= -kAudioWeightLimit) k3--; break;
      case 6: if (k3 < kAudioWeightLimit) k3++; break;
      default: break;
    }
  }
};

}  // namespace

void NativeDelta(uint8_t* memory, uint32_t length, uint32_t channels) {
  SetOutputPosition(memory, length);
  if (length >= kMediaBlockLimit) return;
  const uint8_t* src = memory;
  uint8_t* dst = memory + length;
  channels = UsefulChannels(channels, length);
  for (uint32_t c = 0; c < channels; c++) {
    uint8_t prev = 0;
    for (uint32_t p = c; p < length; p += channels) dst[p] = prev = uint8_t(prev - *src++);
  }
}

void NativeRgb(uint8_t* memory, uint32_t length, uint32_t width, uint32_t red_position) {
  SetOutputPosition(memory, length);
  if (length >= kMediaBlockLimit) return;
  const uint8_t* src = memory;
  uint8_t* dst = memory + length;
  // With w = width - 3, "i - w >= 3" is i >= width, and up is dst[i - width + 3]. Widths below
  // 3 put up at most 3 bytes ahead of i: still inside memory.
  if (width % kRgbChannels == 0) {
    DecodeRgbChannelsTogether(src, dst, length, width);
  } else {
    for (uint32_t c = 0; c < kRgbChannels; c++) {
      uint8_t prev = 0;
      uint32_t i = c;
      for (; i < length && i < width; i += kRgbChannels) dst[i] = prev = uint8_t(prev - *src++);
      for (; i < length; i += kRgbChannels) {
        const uint8_t* upper = dst + (i - width);
        dst[i] = prev = uint8_t(PaethPredict(prev, upper[3], upper[0]) - *src++);
      }
    }
  }
  for (int64_t i = red_position; i < int64_t(length) - 2; i += kRgbChannels) {
    dst[i] = uint8_t(dst[i] + dst[i + 1]);
    dst[i + 2] = uint8_t(dst[i + 2] + dst[i + 1]);
  }
}

void NativeAudio(uint8_t* memory, uint32_t length, uint32_t channels) {
  SetOutputPosition(memory, length);
  if (length >= kMediaBlockLimit) return;
  const uint8_t* src = memory;
  uint8_t* dst = memory + length;
  channels = UsefulChannels(channels, length);
  for (uint32_t c = 0; c < channels; c++) {
    AudioChannel channel;
    uint32_t n = 0;
    for (uint32_t i = c; i < length; i += channels) dst[i] = channel.Decode(*src++, n++);
  }
}
