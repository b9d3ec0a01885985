// DELTA: every channel is a running difference, out[k] = out[k - 1] - in[k].

#include "unpack/filter_native.h"
#include "unpack/filter_native_media.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One channel, the output every `stride` bytes.
void DeltaChannel(const uint8_t* in, uint8_t* out, uint32_t count, uint32_t stride, uint8_t prev) {
  uint32_t k = 0;
  for (; k + 4 <= count; k += 4, out += 4 * size_t(stride)) {
    out[0] = prev = uint8_t(prev - in[k]);
    out[stride] = prev = uint8_t(prev - in[k + 1]);
    out[2 * size_t(stride)] = prev = uint8_t(prev - in[k + 2]);
    out[3 * size_t(stride)] = prev = uint8_t(prev - in[k + 3]);
  }
  for (; k < count; k++, out += stride) *out = prev = uint8_t(prev - in[k]);
}

#if defined(__SSE2__)
// 16 bytes' running sums, byte by byte (each lane is the sum of itself and all lanes below).
inline __m128i PrefixSum16(__m128i x) {
  x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
  x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
  x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
  return _mm_add_epi8(x, _mm_slli_si128(x, 8));
}

// Lane 15 in every lane.
inline __m128i BroadcastLast(__m128i x) {
  return _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(x, x), 0xFF), 0xFF);
}

// kChannels (1, 2, 4 or 8) channels 16 bytes each at a time: each channel's 16 outputs are
// its previous output minus the running sum of its inputs, and unpacking interleaves the
// channels into 16 * kChannels output bytes. Returns how many bytes of each channel it did
// (a multiple of 16, at most `count`); prev holds each channel's last output.
template <uint32_t kChannels>
uint32_t DeltaInterleaved(const uint8_t* const* in, uint8_t* out, uint32_t count, uint8_t* prev) {
  __m128i carry[kChannels];
  for (uint32_t c = 0; c < kChannels; c++) carry[c] = _mm_set1_epi8(char(prev[c]));
  uint32_t k = 0;
  for (; k + 16 <= count; k += 16) {
    __m128i v[kChannels];
    for (uint32_t c = 0; c < kChannels; c++) {
      const __m128i sums = PrefixSum16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in[c] + k)));
      v[c] = _mm_sub_epi8(carry[c], sums);
      carry[c] = _mm_sub_epi8(carry[c], BroadcastLast(sums));
    }
    uint8_t* o = out + size_t(k) * kChannels;
    if constexpr (kChannels == 1) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v[0]);
    } else if constexpr (kChannels == 2) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v[0], v[1]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpackhi_epi8(v[0], v[1]));
    } else {
      // Pairs of channels byte by byte, then pairs of pairs, then (8 channels) quads.
      __m128i pair[kChannels];
      for (uint32_t c = 0; c < kChannels; c += 2) {
        pair[c] = _mm_unpacklo_epi8(v[c], v[c + 1]);
        pair[c + 1] = _mm_unpackhi_epi8(v[c], v[c + 1]);
      }
      __m128i quad[kChannels];
      for (uint32_t c = 0; c < kChannels; c += 4) {
        quad[c] = _mm_unpacklo_epi16(pair[c], pair[c + 2]);
        quad[c + 1] = _mm_unpackhi_epi16(pair[c], pair[c + 2]);
        quad[c + 2] = _mm_unpacklo_epi16(pair[c + 1], pair[c + 3]);
        quad[c + 3] = _mm_unpackhi_epi16(pair[c + 1], pair[c + 3]);
      }
      if constexpr (kChannels == 4) {
        for (uint32_t q = 0; q < 4; q++) _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * q), quad[q]);
      } else {
        for (uint32_t q = 0; q < 4; q++) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32 * q), _mm_unpacklo_epi32(quad[q], quad[q + 4]));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32 * q + 16), _mm_unpackhi_epi32(quad[q], quad[q + 4]));
        }
      }
    }
  }
  for (uint32_t c = 0; c < kChannels; c++) prev[c] = uint8_t(_mm_cvtsi128_si32(carry[c]));
  return k;
}
#endif

}  // namespace

void NativeDelta(uint8_t* memory, uint32_t length, uint32_t channels) {
  SetOutputPosition(memory, length);
  if (length >= kMediaBlockLimit) return;
  const uint8_t* src = memory;
  uint8_t* dst = memory + length;
  channels = UsefulChannels(channels, length);
#if defined(__SSE2__)
  if (channels == 1 || channels == 2 || channels == 4 || channels == 8) {
    const uint8_t* in[8];
    uint8_t prev[8] = {};
    in[0] = src;
    for (uint32_t c = 1; c < channels; c++) in[c] = in[c - 1] + ChannelBytes(length, channels, c - 1);
    // Side by side as far as the shortest (last) channel goes, a multiple of 16 bytes.
    const uint32_t shortest = ChannelBytes(length, channels, channels - 1);
    uint32_t done = 0;
    switch (channels) {
      case 1: done = DeltaInterleaved<1>(in, dst, shortest, prev); break;
      case 2: done = DeltaInterleaved<2>(in, dst, shortest, prev); break;
      case 4: done = DeltaInterleaved<4>(in, dst, shortest, prev); break;
      default: done = DeltaInterleaved<8>(in, dst, shortest, prev); break;
    }
    for (uint32_t c = 0; c < channels; c++)
      DeltaChannel(in[c] + done, dst + size_t(done) * channels + c, ChannelBytes(length, channels, c) - done,
                   channels, prev[c]);
    return;
  }
#endif
  for (uint32_t c = 0; c < channels; c++) {
    const uint32_t count = ChannelBytes(length, channels, c);
    DeltaChannel(src, dst + c, count, channels, 0);
    src += count;
  }
}
