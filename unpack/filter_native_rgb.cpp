// RGB: three channels, each predicted from the byte before it in the channel (prev), the
// byte a line up (up) and the one before that (upleft) by the Paeth rule.
#include <cstdlib>
#include <cstring>

#include "unpack/filter_native.h"
#include "unpack/filter_native_media.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kRgbChannels = 3;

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

}  // namespace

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
