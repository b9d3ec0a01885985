// One PPM symbol: the first guess in the current context (or the binary context's single
// state), then escapes to ever shorter contexts with the symbols already excluded masked and
// the escape estimated by SEE. Counts are checked against their scales and every context an
// escape reaches is checked against the heap, so damaged data ends in -1, never outside it.
//
// The whole step is one inline function over a local copy of the range decoder's interval,
// so a run of symbols (DecodeRun) keeps the interval and the input position in registers
// and stores literals straight into the caller's window.
#include <cstring>

#include "unpack/bit_reader.h"
#include "unpack/ppm_model.h"

namespace {

// A state whose frequency passes this is halved with its context.
constexpr uint32_t kMaxFreq = 124;
constexpr uint32_t kFreqStep = 4;
// Binary contexts: frequency cap, and the adaptation of their probability cells.
constexpr uint32_t kBinaryMaxFreq = 128;
constexpr uint32_t kBinaryInterval = 128;
constexpr uint32_t kBinaryPeriodBits = 7;
constexpr uint32_t kBinaryRound = 1u << (kBinaryPeriodBits - 2);
constexpr uint32_t kBinaryScale = 1u << PpmRangeDecoder::kBinaryShift;
constexpr uint32_t kBinaryRowMask = 127;
constexpr uint32_t kSymbolMask = 255;
constexpr uint8_t kEscapeByProbability[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
// SEE cells adapt until their shift reaches the period.
constexpr uint8_t kSeePeriodBits = 7;
constexpr uint32_t kAllSymbols = PpmModel::kMaxSymbols;
// Open and excluded entries of the symbol mask.
constexpr uint8_t kOpen = 0xFF;
constexpr uint8_t kExcluded = 0;

// Field offsets of a context (ppm_heap.h): symbol count, frequency total (or the single
// state), state array, parent.
constexpr uint32_t kCountAt = 0, kTotalAt = 2, kStatesAt = 4, kParentAt = 8;

// 0 for symbols below 0x40, 8 for the others (the format's HighBitTable).
inline uint32_t HighBitFlag(uint32_t symbol) { return ((symbol + 0xC0) >> 5) & 8; }

#if defined(__GNUC__)
#define QEL_PPM_PREFETCH(address) __builtin_prefetch(address)
#define QEL_PPM_INLINE inline __attribute__((always_inline))
#define QEL_PPM_NOINLINE __attribute__((noinline))
#define QEL_PPM_LIKELY(x) __builtin_expect(!!(x), 1)
#define QEL_PPM_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define QEL_PPM_PREFETCH(address) ((void)(address))
#define QEL_PPM_INLINE inline
#define QEL_PPM_NOINLINE
#define QEL_PPM_LIKELY(x) (x)
#define QEL_PPM_UNLIKELY(x) (x)
#endif

// What a reference from the stream may point at: a context or state array lies above the
// text area and inside the heap. The text area does not move before UpdateModel, and the
// heap's end never does, so the bounds hold for one symbol.
struct HeapBounds {
  uint32_t text;
  uint32_t heap_end;

  bool Holds(uint32_t ref) const { return ref > text && ref <= heap_end; }
  // A state array of 2 to 256 states of 6 bytes, in whole units, inside the heap.
  bool HoldsStates(uint32_t ref, uint32_t count) const {
    return count - 2 <= kAllSymbols - 2 && Holds(ref) &&
           ref + ((count + 1) >> 1) * kPpmUnitSize <= heap_end + kPpmUnitSize;
  }
};

// Bytes through the reader's byte interface: single symbols.
struct ReaderInput {
  BitReader* reader;
  uint8_t Next() { return reader->NextInputByte(); }
};

// Bytes straight from the reader's buffer while no refill is due there (NextInputByte would
// return the very same byte); at the refill point the byte comes through NextInputByte,
// which refills, and the buffer position is taken again. A byte that carries the position
// past the reader's refill border also takes the slow way, which ends the run after the
// symbol (out_end becomes null), as a step-by-step loop would stop there.
struct BufferInput {
  BitReader* reader;
  uint8_t* out_end;  // the run's store limit; null once the input is past the border
  const uint8_t* bytes;
  int pos;
  int fast_limit;  // last position read directly: before the border and the refill point
  int border;
  uint32_t bit_pos;

  static constexpr int kDirectLimit = kInputSize - kRefillMargin;

  BufferInput(BitReader* r, uint8_t* end) : reader(r), out_end(end) { Take(); }
  void Take() {
    const BitPosition& at = reader->Position();
    bytes = at.bytes;
    pos = at.byte_pos;
    bit_pos = at.bit_pos;
    border = reader->ReadBorder();
    fast_limit = border - 1 < kDirectLimit ? border - 1 : kDirectLimit;
    if (pos > border) out_end = nullptr;
  }
  void HandBack() const { reader->SetPosition(BitPosition{bytes, pos, bit_pos}); }
  uint8_t Next() {
    if (QEL_PPM_LIKELY(pos <= fast_limit)) return bytes[pos++];
    return Slow();
  }
  QEL_PPM_NOINLINE uint8_t Slow() {
    if (pos <= kDirectLimit) {
      const uint8_t byte = bytes[pos++];
      if (pos > border) out_end = nullptr;
      return byte;
    }
    HandBack();
    const uint8_t byte = reader->NextInputByte();
    Take();
    return byte;
  }
};

template <class Input>
QEL_PPM_INLINE void Normalize(uint32_t& low, uint32_t& code, uint32_t& range, Input& in) {
  for (;;) {
    if ((low ^ (low + range)) >= PpmRangeDecoder::kTop) {
      if (range >= PpmRangeDecoder::kBottom) return;
      range = (0 - low) & (PpmRangeDecoder::kBottom - 1);
    }
    code = code << 8 | in.Next();
    range <<= 8;
    low <<= 8;
  }
}

}  // namespace

template <class Input>
QEL_PPM_NOINLINE PpmState* PpmModel::DecodeEscapes(uint8_t* ctx, Interval& rc, Input& in) {
  uint8_t* const heap = allocator.Heap();
  const HeapBounds bounds{allocator.text_ptr, allocator.HeapEnd()};
  uint32_t low = rc.low, code = rc.code, range = rc.range;
  uint32_t ctx_ref, ns;
  PpmState* found;
  for (;;) {
    Normalize(low, code, range, in);
    // Contexts with no symbol left unmasked are passed over. A context holding fewer symbols
    // than are masked (Rescale may have dropped some) is passed over too: it has nothing
    // left to offer that its parents lack, and its count difference would be negative.
    // Every context passed is checked: UpdateModel adds the symbol to each of them.
    do {
      order_drop++;
      ctx_ref = HeapLoad32(ctx + kParentAt);
      if (QEL_PPM_UNLIKELY(!bounds.Holds(ctx_ref))) return nullptr;
      ctx = heap + ctx_ref;
      ns = HeapLoad16(ctx + kCountAt);
      if (ns != 1 && QEL_PPM_UNLIKELY(!bounds.HoldsStates(HeapLoad32(ctx + kStatesAt), ns))) return nullptr;
    } while (int32_t(ns) <= masked_count);
    cur_context = ctx_ref;

    const uint32_t diff = ns - uint32_t(masked_count);
    SeeContext* see;
    uint32_t scale;
    if (ns != kAllSymbols) {
      // Only the root, with all 256 symbols, has no parent.
      const uint32_t parent = HeapLoad32(ctx + kParentAt);
      if (QEL_PPM_UNLIKELY(!bounds.Holds(parent))) return nullptr;
      const int32_t parent_extra = int32_t(HeapLoad16(heap + parent + kCountAt)) - int32_t(ns);
      const uint32_t column = (int32_t(diff) < parent_extra) + 2 * (HeapLoad16(ctx + kTotalAt) < 11 * ns) +
                              4 * (uint32_t(masked_count) > diff) + high_bits_flag;
      see = &see_table[count_to_see[diff - 1]][column];
      const uint32_t esc = see->Sum >> see->Shift;
      see->Sum = uint16_t(see->Sum - esc);
      scale = esc != 0 ? esc : 1;
    } else {
      see = &see_dummy;
      scale = 1;
    }

    PpmState* const first = State(HeapLoad32(ctx + kStatesAt));
    PpmState* stop = first + ns;
    uint32_t hi = 0;
    if (QEL_PPM_LIKELY(!model_unsound)) {
      // A sound model keeps every symbol of a context in its parent, so all the symbols
      // masked so far are here and exactly diff states are open: their frequencies alone
      // count. Two states a turn, the odd one first.
      PpmState* s = first;
      if (ns & 1) {
        hi = s->Freq & open_mask[s->Symbol];
        s++;
      }
      for (; s != stop; s += 2) hi += (s[0].Freq & open_mask[s[0].Symbol]) + (s[1].Freq & open_mask[s[1].Symbol]);
    } else {
      // Otherwise the first diff unmasked states count, in order: a context that lacks some
      // masked symbols has more, and the states after the diff-th unmasked one are left
      // out; one that has fewer cannot be decoded.
      uint32_t open = 0;
      for (PpmState* s = first; s != stop; s++) open += open_mask[s->Symbol] & 1;
      if (open < diff) return nullptr;
      open = 0;
      for (stop = first; open < diff; stop++) {
        const uint32_t m = open_mask[stop->Symbol];
        hi += stop->Freq & m;
        open += m & 1;
      }
    }
    scale += hi;

    range /= scale;
    if (QEL_PPM_UNLIKELY(range == 0)) return nullptr;
    // As in DecodeSymbol, the count (offset / range) is compared through products, none of
    // which passes the range before the split (hi and every partial sum are at most scale).
    const uint32_t offset = code - low;
    if (QEL_PPM_UNLIKELY(offset >= range * scale)) return nullptr;
    if (offset < range * hi) {
      PpmState* s = first;
      uint32_t sum = 0;
      for (;; s++) {
        sum += s->Freq & open_mask[s->Symbol];
        if (range * sum > offset) break;
      }
      const uint32_t freq = s->Freq;
      low += range * (sum - freq);
      range *= freq;
      if (see->Shift < kSeePeriodBits && --see->Count == 0) {
        see->Sum = uint16_t(see->Sum * 2);
        see->Count = uint8_t(3 << see->Shift);
        see->Shift++;
      }
      last_state = RefOf(s);
      s->Freq = uint8_t(freq + kFreqStep);
      HeapStore16(ctx + kTotalAt, HeapLoad16(ctx + kTotalAt) + kFreqStep);
      found = s;
      if (s->Freq > kMaxFreq) {
        Rescale(reinterpret_cast<PpmContext*>(ctx));
        found = State(last_state);
      }
      run_len = run_len_init;
      rc.low = low;
      rc.code = code;
      rc.range = range;
      return found;
    }
    low += range * hi;
    range *= scale - hi;
    for (PpmState* s = first; s != stop; s++) open_mask[s->Symbol] = kExcluded;
    see->Sum = uint16_t(see->Sum + scale);
    masked_count = int32_t(ns);
  }
}

template <class Input>
QEL_PPM_INLINE int PpmModel::DecodeSymbol(Interval& rc, Input& in) {
  uint8_t* const heap = allocator.Heap();
  const HeapBounds bounds{allocator.text_ptr, allocator.HeapEnd()};
  uint32_t low = rc.low, code = rc.code, range = rc.range;

  uint32_t ctx_ref = cur_context;
  if (QEL_PPM_UNLIKELY(!bounds.Holds(ctx_ref))) return Fail();
  uint8_t* ctx = heap + ctx_ref;
  uint32_t ns = HeapLoad16(ctx + kCountAt);
  PpmState* found;
  if (ns != 1) {
    const uint32_t states_ref = HeapLoad32(ctx + kStatesAt);
    if (QEL_PPM_UNLIKELY(!bounds.HoldsStates(states_ref, ns))) return Fail();
    const uint32_t scale = HeapLoad16(ctx + kTotalAt);
    if (QEL_PPM_UNLIKELY(scale == 0)) return Fail();
    const uint32_t part = range / scale;
    if (QEL_PPM_UNLIKELY(part == 0)) return Fail();
    PpmState* s = reinterpret_cast<PpmState*>(heap + states_ref);
    uint32_t hi = s->Freq;
    QEL_PPM_PREFETCH(heap + s->Successor());
    const uint32_t offset = code - low;
    // The first state is the likely one, and its test needs no division (nor a check
    // against the scale: the count is below hi, which is below the scale).
    if (offset < part * hi) {
      range = part * hi;
      const uint32_t hit = 2 * hi > scale;
      last_hit = uint8_t(hit);
      run_len += int32_t(hit);
      s->Freq = uint8_t(hi + kFreqStep);
      HeapStore16(ctx + kTotalAt, scale + kFreqStep);
      last_state = states_ref;
      found = s;
      if (QEL_PPM_UNLIKELY(hi + kFreqStep > kMaxFreq)) {
        Rescale(reinterpret_cast<PpmContext*>(ctx));
        found = State(last_state);
      }
      goto symbol_found;
    }
    // Counts are compared without the division: count = offset / part, and for whole n,
    // n > count exactly when n * part > offset (64-bit: a damaged total may be short of the
    // frequencies' sum).
    if (QEL_PPM_UNLIKELY(offset >= part * scale || last_state == 0)) return Fail();
    last_hit = 0;
    PpmState* const first = s;
    PpmState* const last = s + (ns - 1);
    do {
      s++;
      hi += s->Freq;
      if (uint64_t(hi) * part > offset) {
        const uint32_t freq = s->Freq;
        low += part * (hi - freq);
        range = part * freq;
        const uint8_t raised = uint8_t(freq + kFreqStep);
        HeapStore16(ctx + kTotalAt, scale + kFreqStep);
        found = s;
        if (raised > s[-1].Freq) {
          // The state moves ahead of its predecessor. Written field by field from what is
          // in hand, so no wide load has to wait for a narrow store just made.
          const uint8_t symbol = s->Symbol;
          const uint32_t successor = s->Successor();
          CopyState(s, s - 1);
          found = s - 1;
          found->Symbol = symbol;
          found->Freq = raised;
          found->SetSuccessor(successor);
          if (raised > kMaxFreq) {
            last_state = RefOf(found);
            Rescale(reinterpret_cast<PpmContext*>(ctx));
            found = State(last_state);
          }
        } else {
          s->Freq = raised;
        }
        last_state = RefOf(found);
        goto symbol_found;
      }
    } while (s != last);
    // Escape: every symbol of this context is excluded below.
    high_bits_flag = uint8_t(prev_high_bit);
    low += part * hi;
    range = part * (scale - hi);
    std::memset(open_mask, kOpen, sizeof open_mask);
    for (PpmState* m = first; m <= last; m++) open_mask[m->Symbol] = kExcluded;
    masked_count = int32_t(ns);
  } else {
    // Binary context: its single state lies in the context; it always has a parent, whose
    // symbol count picks the probability column.
    PpmState* const rs = reinterpret_cast<PpmContext*>(ctx)->OneState();
    // Most binary contexts predict their symbol: the context it leads to is fetched while
    // the parent's symbol count (another miss, likely) decides the probability cell.
    QEL_PPM_PREFETCH(heap + rs->Successor());
    const uint32_t hb = prev_high_bit;
    const uint32_t parent = HeapLoad32(ctx + kParentAt);
    if (QEL_PPM_UNLIKELY(!bounds.Holds(parent))) return Fail();
    const uint32_t parent_count = HeapLoad16(heap + parent + kCountAt);
    const uint32_t freq = rs->Freq;
    // Row and column stay in the table whatever the (damaged) counts: frequencies of binary
    // states run from 1 to 128, parents hold 1 to 256 symbols.
    uint16_t& cell = bin_prob[(freq - 1) & kBinaryRowMask]
                             [last_hit + count_to_bin[(parent_count - 1) & kSymbolMask] + hb +
                              2 * HighBitFlag(rs->Symbol) + ((uint32_t(run_len) >> 26) & 0x20)];
    const uint32_t p = cell;
    const uint32_t part = range >> PpmRangeDecoder::kBinaryShift;
    const uint32_t bound = part * p;
    if (code - low < bound) {
      range = bound;
      rs->Freq = uint8_t(freq + (freq < kBinaryMaxFreq));
      cell = uint16_t(p + kBinaryInterval - ((p + kBinaryRound) >> kBinaryPeriodBits));
      last_hit = 1;
      run_len++;
      last_state = ctx_ref + kTotalAt;
      found = rs;
      goto symbol_found;
    }
    low += bound;
    range = part * (kBinaryScale - p);
    const uint32_t q = uint16_t(p - ((p + kBinaryRound) >> kBinaryPeriodBits));
    cell = uint16_t(q);
    esc_init = kEscapeByProbability[q >> 10];
    high_bits_flag = uint8_t(hb);
    masked_count = 1;
    std::memset(open_mask, kOpen, sizeof open_mask);
    open_mask[rs->Symbol] = kExcluded;
    last_hit = 0;
  }
  last_state = 0;

  // Escapes: shorter contexts, each without the symbols excluded so far (out of line:
  // most symbols need none).
  {
    // A copy of its own, so the caller's interval never has its address taken.
    Interval escaped{low, code, range};
    found = DecodeEscapes(ctx, escaped, in);
    if (QEL_PPM_UNLIKELY(found == nullptr)) return Fail();
    low = escaped.low;
    code = escaped.code;
    range = escaped.range;
  }

symbol_found: {
  const int symbol = found->Symbol;
  const uint32_t successor = found->Successor();
  QEL_PPM_PREFETCH(heap + successor);
  if (order_drop == 0 && successor > bounds.text) {
    cur_context = top_context = successor;
    prev_high_bit = HighBitFlag(uint32_t(symbol));
  } else {
    UpdateModel();
    // A restart leaves LastState at the root's first state.
    prev_high_bit = HighBitFlag(heap[last_state]);
  }
  Normalize(low, code, range, in);
  rc.low = low;
  rc.code = code;
  rc.range = range;
  return symbol;
}
}

int PpmModel::DecodePpmByte() {
  Interval rc{coder.low, coder.code, coder.range};
  ReaderInput in{coder.Input()};
  const int symbol = DecodeSymbol(rc, in);
  coder.low = rc.low;
  coder.code = rc.code;
  coder.range = rc.range;
  return symbol;
}

int PpmModel::DecodeRun(uint8_t* out, uint32_t room, int escape, uint32_t& written) {
  uint8_t* next = out;
  BufferInput in(coder.Input(), out + room);
  Interval rc{coder.low, coder.code, coder.range};
  int stop = kRunPaused;
  do {
    const int symbol = DecodeSymbol(rc, in);
    if (QEL_PPM_UNLIKELY(symbol == escape || symbol < 0)) {
      stop = symbol;
      break;
    }
    *next++ = uint8_t(symbol);
  } while (next < in.out_end);
  coder.low = rc.low;
  coder.code = rc.code;
  coder.range = rc.range;
  in.HandBack();
  written = uint32_t(next - out);
  return stop;
}
