// Model updates after each symbol: the symbol's statistics in the parent context, new
// states in every context the symbol escaped from, new contexts for the position (built from
// the text area), and the halving of frequencies. An exhausted heap restarts the model, as
// the stream format expects; a state a context should hold but does not (Rescale may have
// dropped it) is handled the same way, so no search runs past a state array.
#include <cstring>

#include "unpack/ppm_model.h"

namespace {

constexpr uint32_t kFreqStep = 4;
// Parent statistics are raised only for rare symbols, and only up to these caps.
constexpr uint32_t kParentUpdateBelow = 31;
constexpr uint32_t kParentMaxFreq = 115;
constexpr uint32_t kParentStep = 2;
constexpr uint32_t kBinaryParentMaxFreq = 32;
// A binary context that gains a second state starts it from twice its frequency, capped.
constexpr uint32_t kPromotedFreqBelow = 30;
constexpr uint32_t kPromotedMaxFreq = 120;
// Most contexts BuildSuccessors creates at once: one per order.
constexpr uint32_t kMaxOrder = 64;

// The value as it is, but hidden from the compiler's merging of neighbouring loads: two
// byte fields read separately must not become one 16-bit load across a byte just stored.
inline uint32_t Opaque(uint32_t value) {
#if defined(__GNUC__)
  __asm__("" : "+r"(value));
#endif
  return value;
}

// The heap as the update sees it: its base, and the text's end (which the update moves
// only through the allocator's field, after the views that read it are done), in locals.
struct HeapView {
  uint8_t* const heap;
  const uint32_t text, end;

  explicit HeapView(const PpmAllocator& a) : heap(a.Heap()), text(a.text_ptr), end(a.HeapEnd()) {}
  PpmContext* Context(uint32_t ref) const { return reinterpret_cast<PpmContext*>(heap + ref); }
  PpmState* State(uint32_t ref) const { return reinterpret_cast<PpmState*>(heap + ref); }
  // Contexts lie above the text and wholly inside the heap; so do state arrays (2 to 256
  // states: a context with a state array holds more than one), in whole units, the unit's
  // spare half (where UpdateModel appends a state) included. The array's start is tested as
  // a context's is, so the end test cannot wrap past 2^32.
  bool Valid(uint32_t ref) const { return ref > text && ref <= end; }
  bool StatesFit(uint32_t ref, uint32_t count) const {
    return count - 2 <= PpmModel::kMaxSymbols - 2 && Valid(ref) &&
           ref + ((count + 1) >> 1) * kPpmUnitSize <= end + kPpmUnitSize;
  }
  // The state of symbol in the context at ctx_ref (its single state, if it has one); nullptr
  // when ctx_ref is no context or the context lacks the symbol.
  PpmState* StateOf(uint32_t ctx_ref, uint32_t symbol) const {
    if (!Valid(ctx_ref)) return nullptr;
    PpmContext* const ctx = Context(ctx_ref);
    const uint32_t count = ctx->SymbolCount();
    if (count == 1) return ctx->OneState();
    const uint32_t states = ctx->States();
    if (!StatesFit(states, count)) return nullptr;
    PpmState* s = State(states);
    PpmState* const last = s + count;
    do {
      if (s->Symbol == symbol) return s;
    } while (++s != last);
    return nullptr;
  }
};

}  // namespace

void PpmModel::Rescale(PpmContext* ctx) {
  const uint32_t old_count = ctx->SymbolCount();
  PpmState* states = States(ctx);
  for (PpmState* s = State(last_state); s != states; s--) SwapStates(&s[0], &s[-1]);
  states[0].Freq = uint8_t(states[0].Freq + kFreqStep);
  ctx->SetFreqTotal(ctx->FreqTotal() + kFreqStep);

  uint32_t esc = ctx->FreqTotal() - states[0].Freq;
  const uint32_t adder = order_drop != 0;
  states[0].Freq = uint8_t((states[0].Freq + adder) >> 1);
  uint32_t total = states[0].Freq;
  for (uint32_t i = 1; i < old_count; i++) {
    esc -= states[i].Freq;
    states[i].Freq = uint8_t((states[i].Freq + adder) >> 1);
    total += states[i].Freq;
    if (states[i].Freq > states[i - 1].Freq) {
      PpmState moved = states[i];
      uint32_t j = i;
      do {
        states[j] = states[j - 1];
      } while (--j > 0 && moved.Freq > states[j - 1].Freq);
      states[j] = moved;
    }
  }
  ctx->SetFreqTotal(total);

  uint32_t count = old_count;
  if (states[count - 1].Freq == 0) {
    uint32_t zeros = 0;
    while (states[count - 1 - zeros].Freq == 0) zeros++;
    // The dropped symbols may live on in the contexts below this one, unless the context is
    // of the model's order (OrderDrop 0), where contexts have none below them.
    if (adder != 0) model_unsound = true;
    esc += zeros;
    count -= zeros;
    ctx->SetSymbolCount(count);
    if (count == 1) {
      PpmState only = states[0];
      do {
        only.Freq = uint8_t(only.Freq - (only.Freq >> 1));
        esc >>= 1;
      } while (esc > 1);
      allocator.ReleaseUnits(ctx->States(), (old_count + 1) >> 1);
      *ctx->OneState() = only;
      last_state = RefOf(ctx->OneState());
      return;
    }
  }
  ctx->SetFreqTotal(ctx->FreqTotal() + esc - (esc >> 1));
  uint32_t old_units = (old_count + 1) >> 1, new_units = (count + 1) >> 1;
  if (old_units != new_units) ctx->SetStates(allocator.ShrinkBlock(ctx->States(), old_units, new_units));
  last_state = ctx->States();
}

void PpmModel::UpdateModel() {
  const HeapView v(allocator);
  // The found state's fields one by one: its frequency byte was stored a moment ago, and a
  // wider load across it would wait for that store to retire.
  const PpmState* const found = v.State(last_state);
  const uint8_t fs_symbol = found->Symbol;
  const uint32_t fs_freq = Opaque(found->Freq);
  uint32_t fs_successor = found->Successor();
  PpmContext* const cur = v.Context(cur_context);
  const uint32_t cur_parent = cur->Parent();
  PpmState* p = nullptr;
  if (fs_freq < kParentUpdateBelow && cur_parent != 0) {
    p = v.StateOf(cur_parent, fs_symbol);
    if (p != nullptr) {
      PpmContext* const pc = v.Context(cur_parent);
      if (pc->SymbolCount() != 1) {
        if (p != v.State(pc->States()) && p[0].Freq >= p[-1].Freq) {
          SwapStates(&p[0], &p[-1]);
          p--;
        }
        if (p->Freq < kParentMaxFreq) {
          p->Freq = uint8_t(p->Freq + kParentStep);
          pc->SetFreqTotal(pc->FreqTotal() + kParentStep);
        }
      } else if (p->Freq < kBinaryParentMaxFreq) {
        p->Freq++;
      }
      // Otherwise the parent lost the symbol to Rescale: nothing to raise there.
    }
  }

  if (order_drop == 0) {
    const uint32_t built = BuildSuccessors(true, p);
    v.State(last_state)->SetSuccessor(built);
    cur_context = top_context = built;
    if (built == 0) RestartModel();
    return;
  }

  uint32_t text = allocator.text_ptr;
  v.heap[text++] = fs_symbol;
  allocator.text_ptr = text;
  uint32_t successor = text;
  if (text >= allocator.text_limit) {
    RestartModel();
    return;
  }
  if (fs_successor != 0) {
    if (fs_successor <= text) {
      fs_successor = BuildSuccessors(false, p);
      if (fs_successor == 0) {
        RestartModel();
        return;
      }
    }
    if (--order_drop == 0) {
      successor = fs_successor;
      if (top_context != cur_context) allocator.text_ptr = text - 1;
    }
  } else {
    v.State(last_state)->SetSuccessor(successor);
    fs_successor = cur_context;
  }

  const uint32_t ns = cur->SymbolCount();
  // A binary context's total is its single state's symbol and frequency bytes, in hand
  // when that state is the found one: the frequency byte was just stored, and a 16-bit load
  // across it would wait for the store to retire.
  const uint32_t cur_total = ns == 1 && last_state == cur_context + 2 ? fs_symbol | fs_freq << 8 : cur->FreqTotal();
  const uint32_t s0 = cur_total - ns - (fs_freq - 1u);
  for (uint32_t ref = top_context, stop = cur_context; ref != stop; ref = v.Context(ref)->Parent()) {
    PpmContext* const pc = v.Context(ref);
    const uint32_t ns1 = pc->SymbolCount();
    uint32_t total;
    if (ns1 != 1) {
      if ((ns1 & 1) == 0) {
        const uint32_t grown = allocator.GrowBlock(pc->States(), ns1 >> 1);
        if (grown == 0) {
          RestartModel();
          return;
        }
        pc->SetStates(grown);
      }
      total = pc->FreqTotal();
      total += (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (total <= 8 * ns1));
    } else {
      const uint32_t q = allocator.TakeUnits(1);
      if (q == 0) {
        RestartModel();
        return;
      }
      PpmState* const promoted = v.State(q);
      CopyState(promoted, pc->OneState());
      pc->SetStates(q);
      const uint32_t freq = promoted->Freq < kPromotedFreqBelow ? 2 * promoted->Freq : kPromotedMaxFreq;
      promoted->Freq = uint8_t(freq);
      total = freq + uint32_t(esc_init) + (ns > 3);
    }
    // Totals are 16-bit fields: what was stored is what counts below.
    total &= 0xFFFF;
    uint32_t cf = 2 * fs_freq * (total + 6);
    const uint32_t sf = s0 + total;
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      total += 3;
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      total += cf;
    }
    pc->SetFreqTotal(total);
    PpmState* const added = v.State(pc->States()) + ns1;
    added->Symbol = fs_symbol;
    added->Freq = uint8_t(cf);
    added->SetSuccessor(successor);
    pc->SetSymbolCount(ns1 + 1);
  }
  top_context = cur_context = fs_successor;
}

uint32_t PpmModel::BuildSuccessors(bool skip_first, PpmState* parent_state) {
  const HeapView v(allocator);
  PpmState* const found = v.State(last_state);
  const uint8_t symbol = found->Symbol;
  const uint32_t up = found->Successor();
  uint32_t ctx_ref = cur_context;
  // States still to receive a new context, one per order at most.
  PpmState* pending[kMaxOrder];
  uint32_t pending_count = 0;

  bool climb = skip_first || v.Context(ctx_ref)->Parent() != 0;
  if (!skip_first) pending[pending_count++] = found;
  PpmState* p = nullptr;
  if (climb && parent_state != nullptr) {
    p = parent_state;
    ctx_ref = v.Context(ctx_ref)->Parent();
  }
  while (climb) {
    if (p == nullptr) {
      ctx_ref = v.Context(ctx_ref)->Parent();
      p = v.StateOf(ctx_ref, symbol);
      if (p == nullptr) return 0;
    }
    const uint32_t next = p->Successor();
    if (next != up) {
      ctx_ref = next;
      break;
    }
    if (pending_count == kMaxOrder) return 0;
    pending[pending_count++] = p;
    p = nullptr;
    climb = v.Context(ctx_ref)->Parent() != 0;
  }
  if (pending_count == 0) return ctx_ref;

  // The context the new ones hang from is read only where a context can lie.
  if (!v.Valid(ctx_ref)) return 0;
  PpmContext* const pc = v.Context(ctx_ref);
  PpmState u;
  u.Symbol = v.heap[up];
  u.SetSuccessor(up + 1);
  if (pc->SymbolCount() != 1) {
    const PpmState* const q = v.StateOf(ctx_ref, u.Symbol);
    if (q == nullptr) return 0;
    const uint32_t cf = q->Freq - 1u;
    const uint32_t s0 = pc->FreqTotal() - pc->SymbolCount() - cf;
    // A total without room for the escape cannot come from a sound model.
    if (s0 == 0) return 0;
    u.Freq = uint8_t(1 + (2 * cf <= s0 ? (5 * cf > s0) : (2 * cf + 3 * s0 - 1) / (2 * s0)));
  } else {
    u.Freq = pc->OneState()->Freq;
    // A text byte overwritten by units the heap borrowed may name another symbol.
    if (pc->OneState()->Symbol != u.Symbol) model_unsound = true;
  }

  while (pending_count > 0) {
    const uint32_t c = allocator.AllocContextUnit();
    if (c == 0) return 0;
    PpmContext* const made = v.Context(c);
    made->SetSymbolCount(1);
    CopyState(made->OneState(), &u);
    made->SetParent(ctx_ref);
    pending[--pending_count]->SetSuccessor(c);
    ctx_ref = c;
  }
  return ctx_ref;
}
