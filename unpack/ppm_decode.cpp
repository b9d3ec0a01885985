// One PPM symbol: the first guess in the current context (or the binary context's single
// state), then escapes to ever shorter contexts with the symbols already excluded masked and
// the escape estimated by SEE. Counts are checked against their scales and every context an
// escape reaches is checked against the heap, so damaged data ends in -1, never outside it.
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
// Most states an escape can leave to choose from: ValidStates admits no context with more.
constexpr uint32_t kMaxMaskedChoice = PpmModel::kMaxSymbols;

}  // namespace

int PpmModel::DecodePpmByte() {
  if (!ValidContext(cur_context)) return Fail();
  PpmContext* ctx = Context(cur_context);
  if (ctx->SymbolCount() != 1) {
    if (!ValidStates(ctx->States(), ctx->SymbolCount())) return Fail();
    if (!DecodeFirst(ctx)) return Fail();
  } else if (!DecodeBinary(ctx)) {
    return Fail();
  }
  coder.Decode();

  while (last_state == 0) {
    coder.Normalize();
    // Contexts with no symbol left unmasked are passed over. A context holding fewer symbols
    // than are masked (Rescale may have dropped some) is passed over too: it has nothing
    // left to offer that its parents lack, and its count difference would be negative.
    // Every context passed is checked: UpdateModel adds the symbol to each of them.
    uint32_t count;
    do {
      order_drop++;
      cur_context = ctx->Parent();
      if (!ValidContext(cur_context)) return Fail();
      ctx = Context(cur_context);
      count = ctx->SymbolCount();
      if (count != 1 && !ValidStates(ctx->States(), count)) return Fail();
    } while (int32_t(count) <= masked_count);
    if (!DecodeMasked(ctx)) return Fail();
    coder.Decode();
  }

  PpmState* found = State(last_state);
  int symbol = found->Symbol;
  uint32_t successor = found->Successor();
  if (order_drop == 0 && successor > allocator.text_ptr) {
    cur_context = top_context = successor;
  } else {
    UpdateModel();
    if (mask_stamp == 0) {
      mask_stamp = 1;
      for (uint8_t& m : sym_mask) m = 0;
    }
  }
  coder.Normalize();
  return symbol;
}

bool PpmModel::DecodeBinary(PpmContext* ctx) {
  PpmState* rs = ctx->OneState();
  high_bits_flag = high_bit_table[State(last_state)->Symbol];
  // Binary contexts always have a parent; its symbol count picks the probability column.
  if (!ValidContext(ctx->Parent())) return false;
  uint32_t parent_count = Context(ctx->Parent())->SymbolCount();
  // Row and column stay in the table whatever the (damaged) counts: frequencies of binary
  // states run from 1 to 128, parents hold 1 to 256 symbols.
  uint16_t& p = bin_prob[(rs->Freq - 1) & kBinaryRowMask]
                        [last_hit + count_to_bin[(parent_count - 1) & kSymbolMask] + high_bits_flag +
                         2 * high_bit_table[rs->Symbol] + ((run_len >> 26) & 0x20)];
  coder.SetShift();
  if (coder.CountBelow(p)) {
    last_state = RefOf(rs);
    if (rs->Freq < kBinaryMaxFreq) rs->Freq++;
    coder.low_count = 0;
    coder.high_count = p;
    p = uint16_t(p + kBinaryInterval - ((p + kBinaryRound) >> kBinaryPeriodBits));
    last_hit = 1;
    run_len++;
  } else {
    coder.low_count = p;
    p = uint16_t(p - ((p + kBinaryRound) >> kBinaryPeriodBits));
    coder.high_count = kBinaryScale;
    esc_init = kEscapeByProbability[p >> 10];
    masked_count = 1;
    sym_mask[rs->Symbol] = mask_stamp;
    last_hit = 0;
    last_state = 0;
  }
  return true;
}

bool PpmModel::DecodeFirst(PpmContext* ctx) {
  uint32_t scale = ctx->FreqTotal();
  if (!coder.SetScale(scale)) return false;
  PpmState* s = States(ctx);
  uint32_t hi = s->Freq;
  // The first state is the likely one, and its test needs no division (nor a check against
  // the scale: the count is below hi, which is below the scale).
  if (coder.CountBelow(hi)) {
    coder.high_count = hi;
    last_hit = 2 * hi > scale;
    run_len += last_hit;
    last_state = RefOf(s);
    s->Freq = uint8_t(hi + kFreqStep);
    ctx->SetFreqTotal(scale + kFreqStep);
    if (hi + kFreqStep > kMaxFreq) Rescale(ctx);
    coder.low_count = 0;
    return true;
  }
  const uint32_t count = coder.Count();
  if (count >= scale || last_state == 0) return false;
  last_hit = 0;
  uint32_t count_left = ctx->SymbolCount() - 1;
  for (; count_left > 0; count_left--) {
    s++;
    hi += s->Freq;
    if (hi > count) break;
  }
  if (count_left == 0) {
    // Escape: every symbol of this context is excluded below.
    high_bits_flag = high_bit_table[State(last_state)->Symbol];
    coder.low_count = hi;
    const PpmState* first = States(ctx);
    for (uint32_t i = 0, n = ctx->SymbolCount(); i < n; i++) sym_mask[first[i].Symbol] = mask_stamp;
    masked_count = int32_t(ctx->SymbolCount());
    last_state = 0;
    coder.high_count = scale;
    return true;
  }
  coder.high_count = hi;
  coder.low_count = hi - s->Freq;
  last_state = RefOf(s);
  s->Freq = uint8_t(s->Freq + kFreqStep);
  ctx->SetFreqTotal(scale + kFreqStep);
  if (s[0].Freq > s[-1].Freq) {
    SwapStates(&s[0], &s[-1]);
    last_state = RefOf(&s[-1]);
    if (s[-1].Freq > kMaxFreq) Rescale(ctx);
  }
  return true;
}

bool PpmModel::DecodeMasked(PpmContext* ctx) {
  const uint32_t symbol_count = ctx->SymbolCount();
  const uint32_t diff = symbol_count - uint32_t(masked_count);
  SeeContext* see;
  uint32_t scale;
  if (symbol_count != kAllSymbols) {
    // Only the root, with all 256 symbols, has no parent.
    if (!ValidContext(ctx->Parent())) return false;
    int32_t parent_extra = int32_t(Context(ctx->Parent())->SymbolCount()) - int32_t(symbol_count);
    uint32_t column = (int32_t(diff) < parent_extra) + 2 * (ctx->FreqTotal() < 11 * symbol_count) +
                      4 * (uint32_t(masked_count) > diff) + high_bits_flag;
    see = &see_table[count_to_see[diff - 1]][column];
    uint32_t esc = see->Sum >> see->Shift;
    see->Sum = uint16_t(see->Sum - esc);
    scale = esc != 0 ? esc : 1;
  } else {
    see = &see_dummy;
    scale = 1;
  }

  // The first diff unmasked states, in order. Without a branch on the mask: every state is
  // written to the next free slot, which only an unmasked one keeps.
  PpmState* choice[kMaxMaskedChoice];
  uint32_t chosen = 0, hi = 0;
  const uint8_t stamp = mask_stamp;
  PpmState* s = States(ctx);
  for (PpmState* const end = s + symbol_count; s != end && chosen < diff; s++) {
    const uint32_t open = sym_mask[s->Symbol] != stamp;
    choice[chosen] = s;
    hi += s->Freq * open;
    chosen += open;
  }
  if (chosen < diff) return false;
  scale += hi;

  uint32_t count;
  if (!coder.CountWithScale(scale, count) || count >= scale) return false;
  if (count < hi) {
    uint32_t sum = 0;
    PpmState* p = nullptr;
    for (uint32_t i = 0;; i++) {
      p = choice[i];
      sum += p->Freq;
      if (sum > count) break;
    }
    coder.high_count = sum;
    coder.low_count = sum - p->Freq;
    if (see->Shift < kSeePeriodBits && --see->Count == 0) {
      see->Sum = uint16_t(see->Sum * 2);
      see->Count = uint8_t(3 << see->Shift);
      see->Shift++;
    }
    last_state = RefOf(p);
    p->Freq = uint8_t(p->Freq + kFreqStep);
    ctx->SetFreqTotal(ctx->FreqTotal() + kFreqStep);
    if (p->Freq > kMaxFreq) Rescale(ctx);
    mask_stamp++;
    run_len = run_len_init;
    return true;
  }
  coder.low_count = hi;
  coder.high_count = scale;
  for (uint32_t i = 0; i < chosen; i++) sym_mask[choice[i]->Symbol] = mask_stamp;
  see->Sum = uint16_t(see->Sum + scale);
  masked_count = int32_t(symbol_count);
  return true;
}
