// Native filters for tables, images and audio: per-channel deltas and predictors. The block
// lies at memory[0, length) and the output is written right after it; lengths at or above
// kMediaBlockLimit are refused, so input and output both fit below the global area. Each
// filter checks the length once and then works on plain pointers.
//
// All three are chains of one byte after another within a channel. The work that does not
// depend on the previous byte (a whole image row's predictor bounds, the audio predictor's
// error sums) is done apart from the chain, several bytes at a time where SSE2 is there, so
// that the chain itself stays a few instructions long.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "unpack/filter_layout.h"
#include "unpack/filter_native.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bytes of channel c (c < channels <= length) when length bytes are dealt out in turn.
uint32_t ChannelBytes(uint32_t length, uint32_t channels, uint32_t c) { return (length - 1 - c) / channels + 1; }

// ---------------------------------------------------------------------------------------
// DELTA: every channel is a running difference, out[k] = out[k - 1] - in[k].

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

// ---------------------------------------------------------------------------------------
// RGB: three channels, each predicted from the byte before it in the channel (prev), the
// byte a line up (up) and the one before that (upleft) by the Paeth rule.

// Of prev, up and upleft, the one nearest to prev + up - upleft (ties in that order). Written
// without branches: on image data the choice is close to random.
inline uint8_t PaethPredict(int prev, int up, int upleft) {
  int pa = abs(up - upleft), pb = abs(prev - upleft), pc = abs(prev + up - 2 * upleft);
  int other = upleft ^ ((up ^ upleft) & -int(pb <= pc));
  int take_prev = -int((pa <= pb) & (pa <= pc));
  return uint8_t(other ^ ((prev ^ other) & take_prev));
}

#if defined(__SSE2__)
// The Paeth choice seen as a function of prev alone, for fixed up and upleft: prev itself,
// except inside one window [lo, hi] of prev values, where it is the smaller of up and upleft
// below a threshold and the larger from there on. With b = up - upleft > 0 the window is
// [max(0, upleft - 2b + 1), up - 1] and the threshold upleft - b/2; with b < 0 it is
// [up + 1, min(255, upleft - 2|b| - 1)] and the threshold upleft + |b|/2 + 1 (when that passes
// 255 the whole window takes the smaller byte); with b = 0 the window is [upleft, upleft],
// where every choice is the same byte. All of it comes from the line above, so a run of
// pixels has its windows worked out 16 bytes at a time (saturating byte arithmetic gives the
// clamps) before the chain of prev values needs them; the chain then takes one pixel, its
// three channels side by side in the lanes of one register, per step.
//
// The chain carries y = prev - lo of the byte it decodes next: then the window is y <= hi - lo,
// the smaller byte is taken for y < threshold - lo, and the three outcomes are three ranges of
// y, told apart by two comparisons that need nothing else (see PaethPixel). Each outcome is
// stored already less the coded byte and the next byte's lo. Bytes the chain compares are kept
// with the top bit flipped (x ^ 0x80), so that SSE2's signed byte comparison orders them as
// unsigned; a difference of such a byte and a plain one is itself flipped, as adding 0x80 is
// the same as flipping the top bit.
struct PaethRun {
  static constexpr uint32_t kBytes = 192;         // at most 64 pixels
  static constexpr uint32_t kRoom = kBytes + 16;  // whole 16-byte steps; lo is read 3 bytes on
  alignas(16) uint8_t lo[kRoom];       // window start; 0 for the 3 bytes after the run
  alignas(16) uint8_t inside[kRoom];   // window size (hi - lo + 1), flipped
  alignas(16) uint8_t below[kRoom];    // threshold - lo, flipped
  alignas(16) uint8_t high[kRoom];     // larger choice - coded - next lo, flipped
  alignas(16) uint8_t diff[kRoom];     // (larger - coded - next lo) ^ (smaller - coded - next lo)
  alignas(16) uint8_t outside[kRoom];  // larger choice - lo, flipped
  alignas(16) uint8_t coded[kRoom];    // the run's coded bytes in output order
  alignas(16) uint8_t out[kRoom];      // the run's output less the next byte's lo, flipped
};

// The windows of the 16 bytes from j of a run (coded already set) whose up bytes are at `up` and
// upleft bytes at `upleft`, all but what needs the next byte's lo; reads all 16 of both, also
// past the run's end. high and diff hold the choices less the coded byte until FinishPaethStep.
inline void ComputePaethStep(const uint8_t* up, const uint8_t* upleft, uint32_t j, PaethRun& r) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi8(1);
  const __m128i flip = _mm_set1_epi8(char(0x80));
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upleft + j));
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + j));
  const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(r.coded + j));
  const __m128i rise = _mm_subs_epu8(v, u), fall = _mm_subs_epu8(u, v);  // b or 0, |b| or 0
  const __m128i smaller = _mm_min_epu8(u, v), larger = _mm_max_epu8(u, v);
  const __m128i differ = _mm_min_epu8(_mm_or_si128(rise, fall), one);  // 0 where up = upleft
  const __m128i lo = _mm_subs_epu8(_mm_add_epi8(smaller, differ), _mm_adds_epu8(rise, rise));
  const __m128i hi = _mm_adds_epu8(_mm_sub_epi8(larger, differ), _mm_adds_epu8(fall, fall));
  const __m128i size = _mm_add_epi8(_mm_sub_epi8(hi, lo), one);  // at most 255: never all of 0-255
  // threshold - lo: with b > 0 the threshold upleft - b/2 (at least lo) less lo; with b < 0,
  // (upleft - lo) + 1 + |b|/2, at most 255. Capped at the window's size, so that y past the
  // window never counts as below; where the threshold passes 255 (b < 0 only) the cap is what
  // remains, and the whole window takes the smaller byte.
  const __m128i half_rise = _mm_sub_epi8(rise, _mm_avg_epu8(rise, zero));
  const __m128i fall_step = _mm_min_epu8(_mm_avg_epu8(fall, one), fall);  // 1 + |b|/2 or 0
  const __m128i below =
      _mm_min_epu8(_mm_adds_epu8(_mm_sub_epi8(_mm_subs_epu8(u, half_rise), lo), fall_step), size);
  const __m128i coded_flipped = _mm_xor_si128(c, flip);
  _mm_store_si128(reinterpret_cast<__m128i*>(r.lo + j), lo);
  _mm_store_si128(reinterpret_cast<__m128i*>(r.inside + j), _mm_xor_si128(size, flip));
  _mm_store_si128(reinterpret_cast<__m128i*>(r.below + j), _mm_xor_si128(below, flip));
  _mm_store_si128(reinterpret_cast<__m128i*>(r.high + j), _mm_sub_epi8(larger, coded_flipped));
  _mm_store_si128(reinterpret_cast<__m128i*>(r.diff + j), _mm_sub_epi8(smaller, coded_flipped));
  _mm_store_si128(reinterpret_cast<__m128i*>(r.outside + j), _mm_xor_si128(_mm_sub_epi8(larger, lo), flip));
}

// The rest of the 16 bytes from j once lo is known 3 bytes further on.
inline void FinishPaethStep(uint32_t j, PaethRun& r) {
  const __m128i next_lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.lo + j + kRgbChannels));
  __m128i* const high = reinterpret_cast<__m128i*>(r.high + j);
  __m128i* const diff = reinterpret_cast<__m128i*>(r.diff + j);
  const __m128i larger = _mm_sub_epi8(_mm_load_si128(high), next_lo);
  _mm_store_si128(high, larger);
  _mm_store_si128(diff, _mm_xor_si128(larger, _mm_sub_epi8(_mm_load_si128(diff), next_lo)));
}

// The three channels' next `pixels` coded bytes in output order, 16 pixels at a time:
// unpacking makes pixels of four bytes (the fourth zero), and each 64-bit half then drops its
// two pad bytes; the halves are stored six bytes apart, each store's last two bytes rewritten
// by the next. Writes up to 2 bytes past 3 * pixels.
void InterleavePixels(const uint8_t* c0, const uint8_t* c1, const uint8_t* c2, uint32_t pixels, uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i first = _mm_set1_epi64x(0xFFFFFF);
  const __m128i second = _mm_set1_epi64x(0xFFFFFF000000);
  uint32_t p = 0;
  for (; p + 16 <= pixels; p += 16, out += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c0 + p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c1 + p));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c2 + p));
    const __m128i ab_lo = _mm_unpacklo_epi8(a, b), ab_hi = _mm_unpackhi_epi8(a, b);
    const __m128i c_lo = _mm_unpacklo_epi8(c, zero), c_hi = _mm_unpackhi_epi8(c, zero);
    const __m128i quad[4] = {_mm_unpacklo_epi16(ab_lo, c_lo), _mm_unpackhi_epi16(ab_lo, c_lo),
                             _mm_unpacklo_epi16(ab_hi, c_hi), _mm_unpackhi_epi16(ab_hi, c_hi)};
    for (uint32_t q = 0; q < 4; q++) {
      const __m128i packed = _mm_or_si128(_mm_and_si128(quad[q], first),
                                          _mm_and_si128(_mm_srli_epi64(quad[q], 8), second));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12 * q), packed);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12 * q + 6), _mm_unpackhi_epi64(packed, packed));
    }
  }
  for (; p < pixels; p++, out += 3) {
    out[0] = c0[p];
    out[1] = c1[p];
    out[2] = c2[p];
  }
}

// Keeps the compiler from regrouping a chain of operations: its latency depends on the grouping.
#if defined(__GNUC__)
#define QEL_KEEP_VECTOR(x) __asm__("" : "+x"(x))
#else
#define QEL_KEEP_VECTOR(x) ((void)0)
#endif

inline __m128i LoadPixel(const uint8_t* p) { return _mm_cvtsi32_si128(int(LoadLe32(p))); }

// One pixel of the chain: y holds the three channels' y (flipped) in lanes 0-2. Of the ranges
// y < below, below <= y < inside and y >= inside, the first two take the stored choices; the
// last is the second's choice plus y - outside, which is prev - larger, giving prev - coded -
// next lo. The chain through it is four operations long.
inline __m128i PaethPixel(PaethRun& r, uint32_t j, __m128i y) {
  const __m128i smaller = _mm_cmpgt_epi8(LoadPixel(r.below + j), y);
  const __m128i in_window = _mm_cmpgt_epi8(LoadPixel(r.inside + j), y);
  __m128i pick = _mm_xor_si128(LoadPixel(r.high + j), _mm_and_si128(smaller, LoadPixel(r.diff + j)));
  QEL_KEEP_VECTOR(pick);
  y = _mm_add_epi8(pick, _mm_andnot_si128(in_window, _mm_sub_epi8(y, LoadPixel(r.outside + j))));
  _mm_storeu_si32(r.out + j, y);  // the fourth byte is rewritten next
  return y;
}

// A run's windows, all of them: lo must be complete (and zero after the run) before
// FinishPaethStep reads it 3 bytes on. Used where nothing runs beside it.
void ComputePaethRun(const uint8_t* upper, uint32_t count, PaethRun& r) {
  for (uint32_t j = 0; j < count; j += 16) ComputePaethStep(upper + kRgbChannels, upper, j, r);
  memset(r.lo + count, 0, kRgbChannels);
  for (uint32_t j = 0; j < count; j += 16) FinishPaethStep(j, r);
}

// Pixels [i, whole) in runs of run_bytes (or fewer at the end). The chain of one run is a
// long stretch of dependent steps; the windows of the next run are worked out inside it, a
// 16-byte step every four pixels, so that the two overlap. The next run's up bytes must then
// lie before the current run (whose output is still in its buffer). The last one used is at
// (next run's end - 1) - width + 3, that is current start + count + next count + 2 - width;
// runs of at most run_bytes with 2 run_bytes + 3 <= width keep it below the current start.
// prev holds the last output bytes (flipped) in lanes 0-2, before and after.
__m128i DecodePaethRuns(const uint8_t* const* in, uint8_t* dst, uint32_t i, uint32_t whole, uint32_t width,
                        uint32_t run_bytes, __m128i prev) {
  PaethRun runs[2];
  const __m128i flip = _mm_set1_epi8(char(0x80));
  uint32_t count = whole - i < run_bytes ? whole - i : run_bytes;
  uint32_t done = 0;  // pixels of each channel's input taken
  InterleavePixels(in[0], in[1], in[2], count / kRgbChannels, runs[0].coded);
  done += count / kRgbChannels;
  ComputePaethRun(dst + i - width, count, runs[0]);
  for (uint32_t current = 0; i < whole; current ^= 1) {
    PaethRun& r = runs[current];
    PaethRun& next = runs[current ^ 1];
    const uint32_t next_start = i + count;
    const uint32_t next_count = whole - next_start < run_bytes ? whole - next_start : run_bytes;
    InterleavePixels(in[0] + done, in[1] + done, in[2] + done, next_count / kRgbChannels, next.coded);
    done += next_count / kRgbChannels;
    const uint8_t* next_upper = dst + next_start - width;
    // Steps of the next run: FinishPaethStep reads lo 3 bytes on, across two stores of
    // ComputePaethStep; it trails by kFinishLag steps, so that those stores have left the
    // store buffer instead of stalling the load.
    constexpr uint32_t kFinishLag = 3;
    const uint32_t steps = (next_count + 15) / 16;
    uint32_t step = 0;
    auto next_step = [&] {
      if (step < steps) {
        ComputePaethStep(next_upper + kRgbChannels, next_upper, 16 * step, next);
        if (step + 1 == steps) memset(next.lo + next_count, 0, kRgbChannels);
      }
      if (step >= kFinishLag && step - kFinishLag < steps) FinishPaethStep(16 * (step - kFinishLag), next);
      step++;
    };
    __m128i y = _mm_sub_epi8(prev, LoadPixel(r.lo));
    uint32_t j = 0;
    for (; j + 4 * kRgbChannels <= count; j += 4 * kRgbChannels) {
      y = PaethPixel(r, j, y);
      y = PaethPixel(r, j + 3, y);
      y = PaethPixel(r, j + 6, y);
      y = PaethPixel(r, j + 9, y);
      next_step();
    }
    for (; j < count; j += kRgbChannels) y = PaethPixel(r, j, y);
    while (step < steps + kFinishLag) next_step();
    prev = y;  // the last pixel's next lo is 0
    uint8_t* out = dst + i;
    uint32_t k = 0;
    for (; k + 16 <= count; k += 16) {
      const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(r.out + k));
      const __m128i next_lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.lo + k + kRgbChannels));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_add_epi8(_mm_xor_si128(x, flip), next_lo));
    }
    for (; k < count; k++) out[k] = uint8_t((r.out[k] ^ 0x80) + r.lo[k + kRgbChannels]);
    i = next_start;
    count = next_count;
  }
  return prev;
}
#endif

// The three channels decoded side by side: three independent chains run about three times as
// fast as one. Only for widths that are whole pixels, where up and upleft always belong to the
// byte's own channel, so the result is that of decoding the channels one after another.
void DecodeRgbChannelsTogether(const uint8_t* src, uint8_t* dst, uint32_t length, uint32_t width) {
  const uint8_t* in[kRgbChannels];
  in[0] = src;
  for (uint32_t c = 1; c < kRgbChannels; c++) in[c] = in[c - 1] + (length + kRgbChannels - c) / kRgbChannels;
  uint32_t p0 = 0, p1 = 0, p2 = 0;
  uint32_t i = 0;
  for (; i + kRgbChannels <= length && i < width; i += kRgbChannels) {
    dst[i] = uint8_t(p0 = (p0 - *in[0]++) & 0xFF);
    dst[i + 1] = uint8_t(p1 = (p1 - *in[1]++) & 0xFF);
    dst[i + 2] = uint8_t(p2 = (p2 - *in[2]++) & 0xFF);
  }
#if defined(__SSE2__)
  // Runs of whole pixels whose up and upleft bytes all lie before the run, two of them in a
  // line (see DecodePaethRuns). Narrow images go byte by byte.
  const uint32_t half_line = width >= 3 ? (width - 3) / 2 / kRgbChannels * kRgbChannels : 0;
  const uint32_t run_bytes = half_line < PaethRun::kBytes ? half_line : PaethRun::kBytes;
  const uint32_t whole = length - length % kRgbChannels;
  if (run_bytes >= 8 * kRgbChannels && i < whole) {
    __m128i prev = _mm_cvtsi32_si128(int((p0 | p1 << 8 | p2 << 16) ^ 0x808080u));
    prev = DecodePaethRuns(in, dst, i, whole, width, run_bytes, prev);
    for (uint32_t c = 0; c < kRgbChannels; c++) in[c] += (whole - i) / kRgbChannels;
    i = whole;
    const uint32_t last = uint32_t(_mm_cvtsi128_si32(prev)) ^ 0x808080u;
    p0 = last & 0xFF;
    p1 = (last >> 8) & 0xFF;
    p2 = (last >> 16) & 0xFF;
  }
#endif
  for (; i + kRgbChannels <= length; i += kRgbChannels) {
    const uint8_t* upper = dst + (i - width);
    dst[i] = uint8_t(p0 = uint8_t(PaethPredict(int(p0), upper[3], upper[0]) - *in[0]++));
    dst[i + 1] = uint8_t(p1 = uint8_t(PaethPredict(int(p1), upper[4], upper[1]) - *in[1]++));
    dst[i + 2] = uint8_t(p2 = uint8_t(PaethPredict(int(p2), upper[5], upper[2]) - *in[2]++));
  }
  const uint32_t prev[kRgbChannels] = {p0, p1, p2};
  for (uint32_t c = 0; i + c < length; c++) {  // the last, incomplete pixel
    uint32_t at = i + c;
    int predicted = at >= width ? PaethPredict(int(prev[c]), dst[at - width + 3], dst[at - width]) : int(prev[c]);
    dst[at] = uint8_t(predicted - *in[c]);
  }
}

// ---------------------------------------------------------------------------------------
// AUDIO. The rule keeps prev (the last output, unmasked), prevdelta and three weighted
// differences. Worked through modulo 256, the output byte is the previous one plus
// prevdelta, and prevdelta itself is
//   pd[n] = (signed byte) ((K1 d1 + K2 d2 + K3 d3) / 8 - coded[n])   (division rounding down)
// with d1 = pd[n-1], d2 = pd[n-1] - pd[n-2], d3 = pd[n-2] - pd[n-3]: prev drops out, since
// 8 * prev only moves the prediction by prev itself. That is bits 3-10 of
// A pd[n-1] + B pd[n-2] + C pd[n-3] - 8 coded[n] with A = K1 + K2, B = K3 - K2, C = -K3.
// The weights change only every 32 bytes, after seven error sums over those bytes, which
// need the pd values but not each other: they are added up for a whole period at once,
// apart from the chain, and so are the output bytes.
//
// On 64-bit targets one multiplication per byte makes all three products: the weights packed
// as W = A 2^53 + B 2^37 + C 2^21, times pd[n-1], hold A pd[n-1], B pd[n-1] and C pd[n-1] in
// 16-bit fields whose top 11 bits are the ones that count. Shifting the previous sum left by
// 16 moves its B and C products up one field (what leaves the top is no longer needed), so
//   acc[n] = W pd[n-1] + (acc[n-1] << 16) + 2^51 - coded[n] 2^56   (wrapping)
// has A pd[n-1] + B pd[n-2] + C pd[n-3] - 8 coded[n] in bits 53-63, and pd[n] = acc[n] >> 56
// (arithmetic). What lies below bit 53 is less than 2^51 either way, so 2^51 keeps it
// positive and it never borrows from bit 53. On 32-bit targets the three products are made
// apart, shifted left by 21 in 32-bit arithmetic. Either way the chain from one pd to the
// next is a multiplication, an addition and a shift.

// The chain's state: what the next byte needs of the ones before it.
struct AudioChain {
  int32_t pd1 = 0, pd2 = 0, pd3 = 0;  // pd[n-1], pd[n-2], pd[n-3]
  uint32_t value = 0;                 // the last output byte (low 8 bits)
#if UINTPTR_MAX > 0xFFFFFFFFu
  uint64_t weights = 0;  // W above
#else
  uint32_t a = 0, b = 0, c = 0;  // A, B and C above, shifted left by 21
#endif
};

// Keeps the compiler from moving a sum: the chain's latency depends on which term comes last.
#if defined(__GNUC__)
#define QEL_KEEP_SUM(x) __asm__("" : "+r"(x))
#else
#define QEL_KEEP_SUM(x) ((void)0)
#endif

// pd of the current period from entry 3 on, after the three before it (d1, d2 and d3 of its
// first bytes); room for a whole period, the byte that may follow it alone, and 16-byte reads.
constexpr uint32_t kAudioHistory = 3 + kAudioAdaptPeriod + 1 + 12;

// kLanes channels decoded side by side: independent chains, so that one waits for its
// multiplication while the other goes on. Lane l's byte n is in[l][n] and goes to
// out[n * stride + l].
template <uint32_t kLanes>
struct AudioLanes {
  const uint8_t* in[kLanes];
  uint8_t* out;
  size_t stride;
  AudioChain chain[kLanes];
  int32_t k[kLanes][3] = {};
  int16_t history[kLanes][kAudioHistory] = {};

  // Bytes [n, end) of every lane (at most a period), the first of them at entry 3 + first of
  // the history. The chain computes pd alone, its state held in locals (output stores could
  // alias it otherwise); the output bytes, running sums of pd, follow in a second pass whose
  // work does not hold up the chain of the next period.
  void Run(uint32_t n, uint32_t end, uint32_t first) {
    const uint32_t count = end - n;
    int16_t* const h = &history[0][3 + first];
    const uint8_t* p[kLanes];
    for (uint32_t l = 0; l < kLanes; l++) p[l] = in[l] + n;
#if UINTPTR_MAX > 0xFFFFFFFFu
    constexpr uint64_t kKeepPositive = uint64_t(1) << 51;
    uint64_t weights[kLanes], shifted[kLanes];  // W, and acc << 16 of the byte before
    int64_t pd[kLanes];
    for (uint32_t l = 0; l < kLanes; l++) {
      weights[l] = chain[l].weights;
      pd[l] = chain[l].pd1;
      shifted[l] = weights[l] * ((uint64_t(int64_t(chain[l].pd2)) << 16) + (uint64_t(int64_t(chain[l].pd3)) << 32));
    }
    for (uint32_t j = 0; j < count; j++) {
      for (uint32_t l = 0; l < kLanes; l++) {
        // The product with the newest pd is added last: it alone waits for the byte before.
        uint64_t older = shifted[l] + (kKeepPositive - (uint64_t(p[l][j]) << 56));
        QEL_KEEP_SUM(older);
        const uint64_t acc = older + weights[l] * uint64_t(pd[l]);
        pd[l] = int64_t(acc) >> 56;
        shifted[l] = acc << 16;
        h[l * kAudioHistory + j] = int16_t(pd[l]);
      }
    }
    for (uint32_t l = 0; l < kLanes; l++) {
      const int16_t* last = h + l * kAudioHistory + count;  // the history holds the three before
      chain[l].pd1 = last[-1];
      chain[l].pd2 = last[-2];
      chain[l].pd3 = last[-3];
    }
#else
    AudioChain s[kLanes];
    for (uint32_t l = 0; l < kLanes; l++) s[l] = chain[l];
    for (uint32_t j = 0; j < count; j++) {
      for (uint32_t l = 0; l < kLanes; l++) {
        AudioChain& c = s[l];
        // The product with the newest pd is added last: it alone waits for the byte before.
        uint32_t older = c.b * uint32_t(c.pd2) + c.c * uint32_t(c.pd3) - (uint32_t(p[l][j]) << 24);
        QEL_KEEP_SUM(older);
        const int32_t pd = int32_t(older + c.a * uint32_t(c.pd1)) >> 24;
        h[l * kAudioHistory + j] = int16_t(pd);
        c.pd3 = c.pd2;
        c.pd2 = c.pd1;
        c.pd1 = pd;
      }
    }
    for (uint32_t l = 0; l < kLanes; l++) {
      chain[l].pd1 = s[l].pd1;
      chain[l].pd2 = s[l].pd2;
      chain[l].pd3 = s[l].pd3;
    }
#endif
    Emit(n, count, h);
  }

  // The output bytes of Run: each lane's running sum of pd, kept apart from the chain's
  // locals so that those stay in registers.
  void Emit(uint32_t n, uint32_t count, const int16_t* h) {
    uint8_t* o = out + n * stride;
    uint32_t j = 0;
#if defined(__SSE2__)
    // The usual layouts, eight bytes of every lane at a time: one channel, or two channels
    // side by side that are the only ones.
    if ((kLanes == 1 || kLanes == 2) && stride == kLanes) {
      __m128i carry = kLanes == 1 ? _mm_set1_epi8(char(chain[0].value))
                                  : _mm_set1_epi16(short(uint16_t((chain[0].value & 0xFF) |
                                                                  (chain[kLanes - 1].value & 0xFF) << 8)));
      for (; j + 8 <= count; j += 8) {
        const __m128i lane0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + j));
        __m128i x;
        if constexpr (kLanes == 1) {
          x = _mm_packs_epi16(lane0, lane0);  // pd fits a signed byte
          x = _mm_add_epi8(x, _mm_slli_epi64(x, 8));
          x = _mm_add_epi8(x, _mm_slli_epi64(x, 16));
          x = _mm_add_epi8(x, _mm_slli_epi64(x, 32));
          x = _mm_add_epi8(x, carry);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(o + j), x);
          carry = _mm_set1_epi8(char(_mm_cvtsi128_si32(_mm_srli_epi64(x, 56))));
        } else {
          const __m128i lane1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + kAudioHistory + j));
          x = _mm_packs_epi16(lane0, lane1);
          x = _mm_unpacklo_epi8(x, _mm_srli_si128(x, 8));  // pairs: lane 0, lane 1
          x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
          x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
          x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
          x = _mm_add_epi8(x, carry);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * j), x);
          carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(x, 0xFF), 0xFF);
        }
      }
      const uint32_t last = uint32_t(_mm_cvtsi128_si32(carry));
      chain[0].value = last & 0xFF;
      chain[kLanes - 1].value = kLanes == 1 ? last & 0xFF : (last >> 8) & 0xFF;
    }
#endif
    for (uint32_t l = 0; l < kLanes; l++) {
      uint32_t value = chain[l].value;
      const int16_t* pd = h + l * kAudioHistory;
      for (uint32_t i = j; i < count; i++) {
        value += uint32_t(int32_t(pd[i]));
        o[i * stride + l] = uint8_t(value);
      }
      chain[l].value = value;
    }
  }

  // Lane l's weights' step after the period of kAudioAdaptPeriod bytes starting at byte n, and
  // a fresh history for the next period.
  void Adapt(uint32_t l, uint32_t n) {
    const uint32_t best = LeastError(in[l] + n, history[l]);
    // Candidates 1 and 2 move K1 down and up, 3 and 4 K2, 5 and 6 K3, each within its limits.
    for (uint32_t w = 0; w < 3; w++) {
      int32_t& weight = k[l][w];
      weight -= int32_t(best == 2 * w + 1) & int32_t(weight >= -kAudioWeightLimit);
      weight += int32_t(best == 2 * w + 2) & int32_t(weight < kAudioWeightLimit);
    }
#if UINTPTR_MAX > 0xFFFFFFFFu
    chain[l].weights = (uint64_t(int64_t(k[l][0] + k[l][1])) << 53) +
                       (uint64_t(int64_t(k[l][2] - k[l][1])) << 37) + (uint64_t(int64_t(-k[l][2])) << 21);
#else
    chain[l].a = uint32_t(k[l][0] + k[l][1]) << 21;
    chain[l].b = uint32_t(k[l][2] - k[l][1]) << 21;
    chain[l].c = uint32_t(-k[l][2]) << 21;
#endif
    int16_t* h = history[l];
    h[0] = h[kAudioAdaptPeriod];
    h[1] = h[kAudioAdaptPeriod + 1];
    h[2] = h[kAudioAdaptPeriod + 2];
  }

  // Decodes the first `count` bytes of every lane. Byte 0 is decoded with all weights zero and
  // changes none of them (its seven error terms are all |d|); after it the weights change
  // after every period of kAudioAdaptPeriod bytes that is followed by another byte. Returns
  // the first byte of the last period decoded.
  uint32_t Decode(uint32_t count) {
    if (count == 0) return 0;
    Run(0, 1, 0);
    for (uint32_t l = 0; l < kLanes; l++) {
      int16_t* h = history[l];  // pd[-2] = pd[-1] = 0, then pd[0]
      h[2] = h[3];
    }
    uint32_t n = 1;
    while (count - n > kAudioAdaptPeriod) {
      Run(n, n + kAudioAdaptPeriod, 0);
      for (uint32_t l = 0; l < kLanes; l++) Adapt(l, n);
      n += kAudioAdaptPeriod;
    }
    Run(n, count, 0);
    return n;
  }

  // Of the seven sums over a period of |d|, |d - d1|, |d + d1|, |d - d2|, |d + d2|, |d - d3|,
  // |d + d3| (d = 8 * signed coded byte), the number of the first smallest. Each term is at
  // most 1279, so a period's sum fits in 16 bits (unsigned).
  static uint32_t LeastError(const uint8_t* coded, const int16_t* pd) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sum[8];
    for (__m128i& x : sum) x = zero;
    for (uint32_t j = 0; j < kAudioAdaptPeriod; j += 8) {
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coded + j));
      const __m128i d = _mm_srai_epi16(_mm_unpacklo_epi8(zero, bytes), 5);  // 8 * signed byte
      const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pd + j + 2));
      const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pd + j + 1));
      const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pd + j));
      const __m128i d1 = p1, d2 = _mm_sub_epi16(p1, p2), d3 = _mm_sub_epi16(p2, p3);
      const __m128i tried[7] = {d,
                                _mm_sub_epi16(d, d1), _mm_add_epi16(d, d1),
                                _mm_sub_epi16(d, d2), _mm_add_epi16(d, d2),
                                _mm_sub_epi16(d, d3), _mm_add_epi16(d, d3)};
      for (uint32_t e = 0; e < 7; e++)
        sum[e] = _mm_add_epi16(sum[e], _mm_max_epi16(tried[e], _mm_sub_epi16(zero, tried[e])));
    }
    // Across the lanes: after three rounds of pairing, lane e holds sum e (16-bit wrapping
    // adds are exact below 65536). Lane 7 (no candidate) is set to the largest value.
    __m128i pair[4];
    for (uint32_t e = 0; e < 8; e += 2)
      pair[e / 2] = _mm_add_epi16(_mm_unpacklo_epi16(sum[e], sum[e + 1]), _mm_unpackhi_epi16(sum[e], sum[e + 1]));
    const __m128i quad0 = _mm_add_epi16(_mm_unpacklo_epi32(pair[0], pair[1]), _mm_unpackhi_epi32(pair[0], pair[1]));
    const __m128i quad1 = _mm_add_epi16(_mm_unpacklo_epi32(pair[2], pair[3]), _mm_unpackhi_epi32(pair[2], pair[3]));
    __m128i total = _mm_add_epi16(_mm_unpacklo_epi64(quad0, quad1), _mm_unpackhi_epi64(quad0, quad1));
    total = _mm_or_si128(total, _mm_set_epi16(-1, 0, 0, 0, 0, 0, 0, 0));
    // Unsigned order through the signed minimum: flip the top bits.
    const __m128i biased = _mm_xor_si128(total, _mm_set1_epi16(short(0x8000)));
    __m128i least = _mm_min_epi16(biased, _mm_shuffle_epi32(biased, 0x4E));
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0xB1));
    least = _mm_min_epi16(least, _mm_shufflelo_epi16(least, 0xB1));
    least = _mm_shuffle_epi32(_mm_shufflelo_epi16(least, 0), 0);
    const uint32_t at = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi16(biased, least)));
    return uint32_t(std::countr_zero(at)) / 2;
#else
    uint32_t errors[7] = {};
    for (uint32_t j = 0; j < kAudioAdaptPeriod; j++) {
      const int32_t d = int32_t(int8_t(coded[j])) * 8;
      const int32_t d1 = pd[j + 2], d2 = pd[j + 2] - pd[j + 1], d3 = pd[j + 1] - pd[j];
      errors[0] += uint32_t(abs(d));
      errors[1] += uint32_t(abs(d - d1));
      errors[2] += uint32_t(abs(d + d1));
      errors[3] += uint32_t(abs(d - d2));
      errors[4] += uint32_t(abs(d + d2));
      errors[5] += uint32_t(abs(d - d3));
      errors[6] += uint32_t(abs(d + d3));
    }
    uint32_t best = 0;
    for (uint32_t e = 1; e < 7; e++) best = errors[e] < errors[best] ? e : best;
    return best;
#endif
  }
};

// Channels first, first + 1, ... (kLanes of them) side by side; src moves past their input.
// The first channels have as many bytes as the last one or one more; such a last byte
// follows alone, after the step of a period that it ends.
template <uint32_t kLanes>
void DecodeAudioGroup(const uint8_t*& src, uint8_t* out, uint32_t length, uint32_t channels, uint32_t first) {
  AudioLanes<kLanes> lanes;
  uint32_t count[kLanes];
  for (uint32_t l = 0; l < kLanes; l++) {
    count[l] = ChannelBytes(length, channels, first + l);
    lanes.in[l] = src;
    src += count[l];
  }
  lanes.out = out;
  lanes.stride = channels;
  const uint32_t common = count[kLanes - 1];
  const uint32_t n = lanes.Decode(common);
  for (uint32_t l = 0; l < kLanes; l++) {
    if (count[l] == common) continue;
    uint32_t start = n;
    if (common - n == kAudioAdaptPeriod) {
      lanes.Adapt(l, n);
      start = common;
    }
    AudioLanes<1> last;
    last.in[0] = lanes.in[l];
    last.out = out + l;
    last.stride = channels;
    last.chain[0] = lanes.chain[l];
    last.Run(common, common + 1, common - start);
  }
}

#if defined(__SSE2__)
// Keeps the compiler from moving a vector sum, as QEL_KEEP_SUM does for a register.
#if defined(__GNUC__)
#define QEL_KEEP_VECTOR(x) __asm__("" : "+x"(x))
#else
#define QEL_KEEP_VECTOR(x) ((void)0)
#endif

// Four channels side by side in one SSE2 register, a 16-bit lane each. Only the low 16 bits
// of the products count: with the weights and the coded byte scaled by 32, the sum at the
// top of this part has its bits 3-10 in bits 8-15, so
//   pd[n] = (A' pd[n-1] + B' pd[n-2] + C' pd[n-3] - coded[n] 2^8) >> 8   (16-bit, wrapping)
// with A' = 32 A and so on: a multiplication, an addition and a shift per step on the chain
// for all four lanes, where four scalar chains take some nine operations per byte each.
// Steps go two at a time, the register's halves holding the four lanes at the first and at
// the second step: B' and C' terms, error terms and output bytes for both at once.
// Lane l's byte n is in[l][n] and goes to out[n * stride + l].
struct AudioQuad {
  const uint8_t* in[4];
  uint8_t* out;
  size_t stride;
  // Weights K1, K2, K3 and A', B', C', the same in both halves.
  __m128i k1 = _mm_setzero_si128(), k2 = _mm_setzero_si128(), k3 = _mm_setzero_si128();
  __m128i wa = _mm_setzero_si128(), wb = _mm_setzero_si128(), wc = _mm_setzero_si128();
  // Before byte n: pd[n-1] in the low half of newest; pd[n-2], pd[n-1] in the halves of
  // before1 and pd[n-3], pd[n-2] in those of before2.
  __m128i newest = _mm_setzero_si128(), before1 = _mm_setzero_si128(), before2 = _mm_setzero_si128();
  __m128i value = _mm_setzero_si128();  // the last output byte of every lane, in every 32-bit lane
  // A period's sums over both halves of max(d, -d) = |d|, then of max(d, t) and min(-d, t)
  // for t = d1, d2, d3: |d - t| = 2 max(d, t) - d - t, |d + t| = t - d - 2 min(-d, t). The
  // sums of d and d1 are kept apart; those of d2 and d3 need only the pd at the period's ends.
  __m128i extreme[7], sum_d, sum_d1, start1, start2;

  // Byte n of the lanes in `lanes` (a bit each) alone, the others decoded along with a zero.
  void StepAlone(uint32_t n, uint32_t lanes) {
    uint16_t coded[4];
    for (uint32_t l = 0; l < 4; l++) coded[l] = uint16_t(lanes >> l & 1 ? in[l][n] << 8 : 0);
    const __m128i older = _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(wb, before1), _mm_mullo_epi16(wc, before2)),
                                        _mm_set_epi16(0, 0, 0, 0, short(coded[3]), short(coded[2]),
                                                      short(coded[1]), short(coded[0])));
    const __m128i pd = _mm_srai_epi16(_mm_add_epi16(older, _mm_mullo_epi16(wa, newest)), 8);
    before2 = before1;
    before1 = _mm_unpacklo_epi64(newest, pd);
    newest = pd;
    value = _mm_shuffle_epi32(_mm_add_epi8(value, _mm_packs_epi16(pd, pd)), 0);
    const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(value));
    for (uint32_t l = 0; l < 4; l++)
      if (lanes >> l & 1) out[n * stride + l] = uint8_t(bytes >> 8 * l);
  }

  // Two steps, their coded bytes times 2^8 in the two halves of `coded`, and their error
  // terms; returns their pd side by side.
  __m128i StepPair(__m128i coded) {
    // The product with the newest pd is added last: it alone waits for the step before.
    __m128i older = _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(wb, before1), _mm_mullo_epi16(wc, before2)), coded);
    QEL_KEEP_VECTOR(older);
    const __m128i first = _mm_srai_epi16(_mm_add_epi16(older, _mm_mullo_epi16(wa, newest)), 8);
    const __m128i second =
        _mm_srai_epi16(_mm_add_epi16(_mm_shuffle_epi32(older, 0xEE), _mm_mullo_epi16(wa, first)), 8);
    const __m128i pd = _mm_unpacklo_epi64(first, second);
    // d1, d2 and d3 of both steps (without waiting for the second one).
    const __m128i d1 = _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(before1), _mm_castsi128_pd(first), 1));
    const __m128i d2 = _mm_sub_epi16(d1, before1), d3 = _mm_sub_epi16(before1, before2);
    const __m128i d = _mm_srai_epi16(coded, 5);  // 8 * signed coded byte
    const __m128i negative = _mm_sub_epi16(_mm_setzero_si128(), d);
    const __m128i tried[7] = {_mm_max_epi16(d, negative), _mm_max_epi16(d, d1), _mm_min_epi16(negative, d1),
                              _mm_max_epi16(d, d2),       _mm_min_epi16(negative, d2),
                              _mm_max_epi16(d, d3),       _mm_min_epi16(negative, d3)};
    for (uint32_t e = 0; e < 7; e++) extreme[e] = _mm_add_epi16(extreme[e], tried[e]);
    sum_d = _mm_add_epi16(sum_d, d);
    sum_d1 = _mm_add_epi16(sum_d1, d1);
    before2 = d1;
    before1 = pd;
    newest = second;
    return pd;
  }

  // The period of kAudioAdaptPeriod bytes from byte n, with its error sums.
  void Period(uint32_t n) {
    const __m128i zero = _mm_setzero_si128();
    for (__m128i& x : extreme) x = zero;
    sum_d = sum_d1 = zero;
    start1 = before1;
    start2 = before2;
    for (uint32_t j = n; j < n + kAudioAdaptPeriod; j += 8) {
      // Eight bytes of every lane, step by step: bytes 0-3 of every lane, then 4-7.
      const __m128i lanes01 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[0] + j)),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[1] + j)));
      const __m128i lanes23 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[2] + j)),
                                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[3] + j)));
      const __m128i steps[2] = {_mm_unpacklo_epi16(lanes01, lanes23), _mm_unpackhi_epi16(lanes01, lanes23)};
      for (uint32_t half = 0; half < 2; half++) {
        const __m128i pd01 = StepPair(_mm_unpacklo_epi8(zero, steps[half]));
        const __m128i pd23 = StepPair(_mm_unpackhi_epi8(zero, steps[half]));
        // Output bytes: running sums along each lane over the four steps.
        __m128i x = _mm_packs_epi16(pd01, pd23);  // pd fits a signed byte
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, value);
        value = _mm_shuffle_epi32(x, 0xFF);
        uint8_t* o = out + (j + 4 * half) * stride;
        if (stride == 4) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
        } else {
          for (uint32_t s = 0; s < 4; s++, x = _mm_srli_si128(x, 4)) {
            const uint32_t bytes = uint32_t(_mm_cvtsi128_si32(x));
            memcpy(o + s * stride, &bytes, 4);
          }
        }
      }
    }
  }

  // Every lane's weights' step after a period: the first least of its seven error sums.
  void Adapt() {
    // Both halves added up; a lane's sums then fit 16 bits (unsigned: each term is at most
    // 1279), worked out modulo 2^16 and compared signed with the top bit flipped. The sums of
    // d2 and d3 are pd[end - 2] - pd[start - 2] and pd[end - 3] - pd[start - 3].
    const __m128i sums[4] = {_mm_add_epi16(sum_d, _mm_shuffle_epi32(sum_d, 0x4E)),
                             _mm_add_epi16(sum_d1, _mm_shuffle_epi32(sum_d1, 0x4E)),
                             _mm_shuffle_epi32(_mm_sub_epi16(before1, start1), 0x44),
                             _mm_shuffle_epi32(_mm_sub_epi16(before2, start2), 0x44)};
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    __m128i error[7];
    error[0] = _mm_add_epi16(extreme[0], _mm_shuffle_epi32(extreme[0], 0x4E));
    for (uint32_t e = 1; e < 7; e++) {
      const __m128i twice = _mm_slli_epi16(_mm_add_epi16(extreme[e], _mm_shuffle_epi32(extreme[e], 0x4E)), 1);
      const __m128i t = sums[(e + 1) / 2];
      // |d - t| = 2 max(d, t) - d - t for odd e, |d + t| = t - d - 2 min(-d, t) for even e.
      error[e] = e % 2 ? _mm_sub_epi16(twice, _mm_add_epi16(sums[0], t))
                       : _mm_sub_epi16(_mm_sub_epi16(t, sums[0]), twice);
    }
    // The first least by pairs: a later candidate wins only when it is smaller.
    __m128i least[7], best[7];
    for (uint32_t e = 0; e < 7; e++) {
      least[e] = _mm_xor_si128(error[e], flip);
      best[e] = _mm_set1_epi16(short(e));
    }
    for (uint32_t step = 1; step < 7; step *= 2) {
      for (uint32_t e = 0; e + step < 7; e += 2 * step) {
        const __m128i later = _mm_cmpgt_epi16(least[e], least[e + step]);
        least[e] = _mm_min_epi16(least[e], least[e + step]);
        best[e] = _mm_xor_si128(best[e], _mm_and_si128(later, _mm_xor_si128(best[e], best[e + step])));
      }
    }
    // Candidates 1 and 2 move K1 down and up, 3 and 4 K2, 5 and 6 K3, each within its limits.
    __m128i* weights[3] = {&k1, &k2, &k3};
    for (uint32_t w = 0; w < 3; w++) {
      __m128i& k = *weights[w];
      const __m128i down = _mm_and_si128(_mm_cmpeq_epi16(best[0], _mm_set1_epi16(short(2 * w + 1))),
                                         _mm_cmpgt_epi16(k, _mm_set1_epi16(-kAudioWeightLimit - 1)));
      const __m128i up = _mm_and_si128(_mm_cmpeq_epi16(best[0], _mm_set1_epi16(short(2 * w + 2))),
                                       _mm_cmplt_epi16(k, _mm_set1_epi16(kAudioWeightLimit)));
      k = _mm_sub_epi16(_mm_add_epi16(k, down), up);
    }
    wa = _mm_slli_epi16(_mm_add_epi16(k1, k2), 5);
    wb = _mm_slli_epi16(_mm_sub_epi16(k3, k2), 5);
    wc = _mm_slli_epi16(_mm_sub_epi16(_mm_setzero_si128(), k3), 5);
  }

  // Decodes the first `count` bytes of every lane (count >= 1), and byte `count` of the lanes
  // in `longer`. Byte 0 is decoded with all weights zero and changes none of them; after it
  // the weights change after every period of kAudioAdaptPeriod bytes (needlessly after a last
  // one that no byte follows).
  void Decode(uint32_t count, uint32_t longer) {
    StepAlone(0, 0xF);
    uint32_t n = 1;
    for (; count - n >= kAudioAdaptPeriod; n += kAudioAdaptPeriod) {
      Period(n);
      Adapt();
    }
    for (; n < count; n++) StepAlone(n, 0xF);
    if (longer != 0) StepAlone(count, longer);
  }
};

// Channels first to first + 3 side by side; src moves past their input. The first ones have
// as many bytes as the last one or one more.
void DecodeAudioQuad(const uint8_t*& src, uint8_t* out, uint32_t length, uint32_t channels, uint32_t first) {
  AudioQuad quad;
  const uint32_t common = ChannelBytes(length, channels, first + 3);
  uint32_t longer = 0;
  for (uint32_t l = 0; l < 4; l++) {
    const uint32_t count = ChannelBytes(length, channels, first + l);
    quad.in[l] = src;
    src += count;
    longer |= uint32_t(count > common) << l;
  }
  quad.out = out;
  quad.stride = channels;
  quad.Decode(common, longer);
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
  if (length < 3 || red_position >= length - 2) return;
  uint8_t* pixel = dst + red_position;
  uint8_t* const end = dst + (length - 2);
  for (; pixel < end; pixel += kRgbChannels) {
    const uint8_t green = pixel[1];
    pixel[0] = uint8_t(pixel[0] + green);
    pixel[2] = uint8_t(pixel[2] + green);
  }
}

void NativeAudio(uint8_t* memory, uint32_t length, uint32_t channels) {
  SetOutputPosition(memory, length);
  if (length >= kMediaBlockLimit) return;
  const uint8_t* src = memory;
  uint8_t* dst = memory + length;
  channels = UsefulChannels(channels, length);
  // Channels four at a time in one SSE2 register where there is one, then two at a time (two
  // scalar chains side by side), the last one alone when the count is odd.
  uint32_t c = 0;
#if defined(__SSE2__)
  for (; c + 4 <= channels; c += 4) DecodeAudioQuad(src, dst + c, length, channels, c);
#endif
  for (; c + 2 <= channels; c += 2) DecodeAudioGroup<2>(src, dst + c, length, channels, c);
  if (c < channels) DecodeAudioGroup<1>(src, dst + c, length, channels, c);
}
