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

}  // namespace

PpmState* PpmModel::StateOf(uint32_t ctx_ref, uint8_t symbol) const {
  if (!ValidContext(ctx_ref)) return nullptr;
  PpmContext* ctx = Context(ctx_ref);
  uint32_t count = ctx->SymbolCount();
  if (count == 1) return ctx->OneState();
  if (!ValidStates(ctx->States(), count)) return nullptr;
  for (PpmState *s = States(ctx), *const end = s + count; s != end; s++) {
    if (s->Symbol == symbol) return s;
  }
  return nullptr;
}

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
  const PpmState fs = *State(last_state);
  PpmContext* const cur = Context(cur_context);
  PpmState* p = nullptr;
  if (fs.Freq < kParentUpdateBelow && cur->Parent() != 0) {
    PpmContext* pc = Context(cur->Parent());
    p = StateOf(cur->Parent(), fs.Symbol);
    if (p == nullptr) {
      // The parent lost the symbol to Rescale: nothing to raise there.
    } else if (pc->SymbolCount() != 1) {
      if (p != States(pc) && p[0].Freq >= p[-1].Freq) {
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
  }

  if (order_drop == 0) {
    uint32_t built = BuildSuccessors(true, p);
    State(last_state)->SetSuccessor(built);
    cur_context = top_context = built;
    if (built == 0) {
      RestartModel();
      mask_stamp = 0;
    }
    return;
  }

  allocator.Heap()[allocator.text_ptr++] = fs.Symbol;
  uint32_t successor = allocator.text_ptr;
  uint32_t fs_successor = fs.Successor();
  if (allocator.text_ptr >= allocator.text_limit) {
    RestartModel();
    mask_stamp = 0;
    return;
  }
  if (fs_successor != 0) {
    if (fs_successor <= allocator.text_ptr) {
      fs_successor = BuildSuccessors(false, p);
      if (fs_successor == 0) {
        RestartModel();
        mask_stamp = 0;
        return;
      }
    }
    if (--order_drop == 0) {
      successor = fs_successor;
      if (top_context != cur_context) allocator.text_ptr--;
    }
  } else {
    State(last_state)->SetSuccessor(successor);
    fs_successor = cur_context;
  }

  const uint32_t ns = cur->SymbolCount();
  const uint32_t s0 = cur->FreqTotal() - ns - (fs.Freq - 1u);
  for (uint32_t ref = top_context; ref != cur_context; ref = Context(ref)->Parent()) {
    PpmContext* pc = Context(ref);
    uint32_t ns1 = pc->SymbolCount();
    if (ns1 != 1) {
      if ((ns1 & 1) == 0) {
        uint32_t grown = allocator.GrowBlock(pc->States(), ns1 >> 1);
        if (grown == 0) {
          RestartModel();
          mask_stamp = 0;
          return;
        }
        pc->SetStates(grown);
      }
      pc->SetFreqTotal(pc->FreqTotal() + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (pc->FreqTotal() <= 8 * ns1)));
    } else {
      uint32_t q = allocator.TakeUnits(1);
      if (q == 0) {
        RestartModel();
        mask_stamp = 0;
        return;
      }
      PpmState* promoted = State(q);
      *promoted = *pc->OneState();
      pc->SetStates(q);
      promoted->Freq = uint8_t(promoted->Freq < kPromotedFreqBelow ? 2 * promoted->Freq : kPromotedMaxFreq);
      pc->SetFreqTotal(promoted->Freq + esc_init + (ns > 3));
    }
    uint32_t cf = 2 * fs.Freq * (pc->FreqTotal() + 6);
    uint32_t sf = s0 + pc->FreqTotal();
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      pc->SetFreqTotal(pc->FreqTotal() + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      pc->SetFreqTotal(pc->FreqTotal() + cf);
    }
    PpmState* added = States(pc) + ns1;
    added->Symbol = fs.Symbol;
    added->Freq = uint8_t(cf);
    added->SetSuccessor(successor);
    pc->SetSymbolCount(ns1 + 1);
  }
  top_context = cur_context = fs_successor;
}

uint32_t PpmModel::BuildSuccessors(bool skip_first, PpmState* parent_state) {
  PpmState* const found = State(last_state);
  const uint8_t symbol = found->Symbol;
  const uint32_t up = found->Successor();
  uint32_t ctx_ref = cur_context;
  // States still to receive a new context, one per order at most.
  PpmState* pending[kMaxOrder];
  uint32_t pending_count = 0;

  bool climb = skip_first || Context(ctx_ref)->Parent() != 0;
  if (!skip_first) pending[pending_count++] = found;
  PpmState* p = nullptr;
  if (climb && parent_state != nullptr) {
    p = parent_state;
    ctx_ref = Context(ctx_ref)->Parent();
  }
  while (climb) {
    if (p == nullptr) {
      ctx_ref = Context(ctx_ref)->Parent();
      p = StateOf(ctx_ref, symbol);
      if (p == nullptr) return 0;
    }
    if (p->Successor() != up) {
      ctx_ref = p->Successor();
      break;
    }
    if (pending_count == kMaxOrder) return 0;
    pending[pending_count++] = p;
    p = nullptr;
    climb = Context(ctx_ref)->Parent() != 0;
  }
  if (pending_count == 0) return ctx_ref;

  // The context the new ones hang from is read only where a context can lie.
  if (!ValidContext(ctx_ref)) return 0;
  PpmContext* pc = Context(ctx_ref);
  PpmState u;
  u.Symbol = allocator.Heap()[up];
  u.SetSuccessor(up + 1);
  if (pc->SymbolCount() != 1) {
    PpmState* q = StateOf(ctx_ref, u.Symbol);
    if (q == nullptr) return 0;
    uint32_t cf = q->Freq - 1u;
    uint32_t s0 = pc->FreqTotal() - pc->SymbolCount() - cf;
    // A total without room for the escape cannot come from a sound model.
    if (s0 == 0) return 0;
    u.Freq = uint8_t(1 + (2 * cf <= s0 ? (5 * cf > s0) : (2 * cf + 3 * s0 - 1) / (2 * s0)));
  } else {
    u.Freq = pc->OneState()->Freq;
  }

  while (pending_count > 0) {
    uint32_t c = allocator.AllocContextUnit();
    if (c == 0) return 0;
    PpmContext* made = Context(c);
    made->SetSymbolCount(1);
    *made->OneState() = u;
    made->SetParent(ctx_ref);
    pending[--pending_count]->SetSuccessor(c);
    ctx_ref = c;
  }
  return ctx_ref;
}
