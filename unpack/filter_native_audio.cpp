// AUDIO: each channel predicted from its last three differences with three weights that
// re-tune themselves every 32 bytes.
#include <bit>
#include <cstdlib>
#include <cstring>

#include "unpack/filter_native.h"
#include "unpack/filter_native_media.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The audio predictor re-tunes its weights every this many bytes of a channel.
constexpr uint32_t kAudioAdaptPeriod = 32;
constexpr int32_t kAudioWeightLimit = 16;

// The rule keeps prev (the last output, unmasked), prevdelta and three weighted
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
