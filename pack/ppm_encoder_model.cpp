// Coding one byte through the PPM model and updating the model afterwards (see
// ppm_encoder_model.h). Each step mirrors the decoder's: the same ranges are coded, the
// same counts change, the same heap blocks are taken, in the same order.
#include "pack/ppm_encoder_model.h"

#include <cstring>
#include <stdexcept>

namespace ppmenc {
namespace {

constexpr uint32_t kMaxFreq = 124;
constexpr uint32_t kBinScale = 1u << 14;
// Binary probabilities move about 1/128 of the way per coding. From 8192, a hit gives 8192 + 128 -
// 64 = 8256, and a miss gives 8192 - 64 = 8128.
constexpr uint32_t kInterval = 128;
constexpr int kPeriodBits = 7;
constexpr int kMaxOrder = 64;
constexpr uint16_t kInitialBinEscapes[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3,
                                            0x64A1, 0x5ABC, 0x6632, 0x6051};
constexpr uint8_t kEscapeByBinProb[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
// Two 6-byte states fit in a 12-byte unit, so n states take (n + 1) >> 1 units. Byte 0 is the
// symbol and byte 1 the frequency.
constexpr uint32_t kStateSize = 6;

}  // namespace

void Model::Start(int order, uint32_t megabytes) {
  heap_.Start(megabytes);
  mask_stamp_ = 1;
  model_order_ = order;
  Restart();
  count_to_bin_[0] = 0;
  count_to_bin_[1] = 2;
  for (int i = 2; i < 11; ++i) count_to_bin_[i] = 4;
  for (int i = 11; i < 256; ++i) count_to_bin_[i] = 6;
  for (int i = 0; i < 3; ++i) count_to_see_[i] = static_cast<uint8_t>(i);
  // count_to_see_ gives 0, 1, 2, then 3 once, 4 twice, 5 three times and so on. Its 253 entries
  // from index 3 end at 24, the last of see_table_'s 25 rows.
  for (int i = 3, value = 3, left = 1, step = 1; i < 256; ++i) {
    count_to_see_[i] = static_cast<uint8_t>(value);
    if (--left == 0) {
      left = ++step;
      ++value;
    }
  }
  for (int i = 0; i < 256; ++i) high_bit_table_[i] = i < 0x40 ? 0 : 8;
  see_dummy_.shift = 7;
}

void Model::ClearMask() { std::memset(sym_mask_, 0, sizeof sym_mask_); }

void Model::Restart() {
  ClearMask();
  heap_.Reset();
  // A run starts negative, -(min(order, 12)) - 1, which is -7 at order 6. EncodeBinary adds 0x20
  // to its column while the sign bit of run_len_ is set.
  run_len_init_ = -(model_order_ < 12 ? model_order_ : 12) - 1;
  cur_context_ = top_context_ = heap_.AllocContextUnit();
  SetParent(cur_context_, 0);
  order_drop_ = model_order_;
  // The root holds all 256 symbols at frequency 1 in 128 units, and its total of 257 leaves a
  // weight of one for the escape.
  SetCount(cur_context_, 256);
  SetTotal(cur_context_, 257);
  const Ref states = heap_.TakeUnits(128);
  SetStates(cur_context_, states);
  for (uint32_t i = 0; i < 256; ++i) {
    const Ref s = states + i * kStateSize;
    heap_.SetByte(s, static_cast<uint8_t>(i));
    SetFreq(s, 1);
    SetSuccessor(s, 0);
  }
  last_state_ = states;
  run_len_ = run_len_init_;
  last_hit_ = 0;
  for (int i = 0; i < 128; ++i) {
    for (int k = 0; k < 8; ++k) {
      for (int m = 0; m < 64; m += 8) {
        // Column k + m starts with the same value as column k for every m, so only the low three
        // bits of the column and the frequency row i choose the start.
        bin_prob_[i][k + m] = static_cast<uint16_t>(kBinScale - kInitialBinEscapes[k] / (i + 2));
      }
    }
  }
  for (int i = 0; i < 25; ++i) {
    // Row i starts with sum (5i + 10) * 8 and shift 3, so row 0 first estimates an escape weight
    // of 80 >> 3 = 10.
    for (See& see : see_table_[i]) see = {static_cast<uint16_t>((5 * i + 10) * 8), 3, 4};
  }
}

void Model::RestartAfterExhaustion() {
  Restart();
  mask_stamp_ = 0;
  ++restarts_;
}

Ref Model::StateFor(Ref ctx, uint8_t symbol) const {
  Ref s = States(ctx);
  while (Sym(s) != symbol) s += kStateSize;
  return s;
}

void Model::SwapStates(Ref a, Ref b) {
  uint8_t tmp[kStateSize];
  std::memcpy(tmp, heap_.At(a), kStateSize);
  std::memcpy(heap_.At(a), heap_.At(b), kStateSize);
  std::memcpy(heap_.At(b), tmp, kStateSize);
}

void Model::EncodeSymbol(RangeEncoder& coder, uint8_t symbol) {
  if (Count(cur_context_) != 1) {
    EncodeFirst(coder, symbol);
  } else {
    EncodeBinary(coder, symbol);
  }
  // Each escape climbs to the nearest parent that still has symbols not yet excluded. A parent
  // whose count equals masked_count_ would add nothing and is skipped.
  while (last_state_ == 0) {
    coder.Normalize();
    do {
      ++order_drop_;
      cur_context_ = Parent(cur_context_);
      // The root holds all 256 symbols, so an escape never has to leave it.
      if (cur_context_ == 0) throw std::logic_error("PPM model escaped from its root");
    } while (Count(cur_context_) == static_cast<uint32_t>(masked_count_));
    EncodeMasked(coder, symbol);
  }
  // A successor above text_ptr is a real context, so at full order the model only moves there and
  // skips the update.
  if (order_drop_ == 0 && Successor(last_state_) > heap_.text_ptr) {
    cur_context_ = top_context_ = Successor(last_state_);
  } else {
    UpdateModel();
    if (mask_stamp_ == 0) {
      mask_stamp_ = 1;
      ClearMask();
    }
  }
  coder.Normalize();
}

void Model::EncodeBinary(RangeEncoder& coder, uint8_t symbol) {
  const Ref rs = OneState(cur_context_);
  high_bits_flag_ = high_bit_table_[Sym(last_state_)];
  // The column adds last_hit_ (0..1), the parent's bin (0..6), high_bits_flag_ (0 or 8), twice the
  // symbol's high bit (0 or 16) and 0x20 for a negative run, giving at most 63.
  uint16_t& p = bin_prob_[Freq(rs) - 1][last_hit_ + count_to_bin_[Count(Parent(cur_context_)) - 1] +
                                        high_bits_flag_ + 2 * high_bit_table_[Sym(rs)] +
                                        ((run_len_ >> 26) & 0x20)];
  if (Sym(rs) == symbol) {
    // A hit codes [0, p) of 2^14 and a miss codes [p, 2^14), so p is the probability of the single
    // symbol.
    coder.EncodeShift14(0, p);
    last_state_ = rs;
    if (Freq(rs) < 128) SetFreq(rs, Freq(rs) + 1u);
    p = static_cast<uint16_t>(p + kInterval - ((p + 32) >> kPeriodBits));
    last_hit_ = 1;
    ++run_len_;
  } else {
    coder.EncodeShift14(p, kBinScale);
    p = static_cast<uint16_t>(p - ((p + 32) >> kPeriodBits));
    esc_init_ = kEscapeByBinProb[p >> 10];
    masked_count_ = 1;
    sym_mask_[Sym(rs)] = mask_stamp_;
    last_hit_ = 0;
    last_state_ = 0;
  }
}

void Model::EncodeFirst(RangeEncoder& coder, uint8_t symbol) {
  const Ref ctx = cur_context_;
  const uint32_t scale = Total(ctx);
  Ref p = States(ctx);
  uint32_t hi = Freq(p);
  if (Sym(p) == symbol) {
    coder.Encode(0, hi, scale);
    last_hit_ = 2 * hi > scale ? 1 : 0;
    run_len_ += last_hit_;
    last_state_ = p;
    SetFreq(p, hi + 4);
    SetTotal(ctx, Total(ctx) + 4);
    if (hi + 4 > kMaxFreq) Rescale(ctx);
    return;
  }
  last_hit_ = 0;
  const uint32_t count = Count(ctx);
  for (uint32_t i = 1; i < count; ++i) {
    p += kStateSize;
    hi += Freq(p);
    if (Sym(p) != symbol) continue;
    coder.Encode(hi - Freq(p), hi, scale);
    last_state_ = p;
    SetFreq(p, Freq(p) + 4u);
    SetTotal(ctx, Total(ctx) + 4);
    // A raised state that passes its predecessor swaps one place up, which keeps the states
    // roughly in falling frequency order.
    if (Freq(p) > Freq(p - kStateSize)) {
      SwapStates(p, p - kStateSize);
      last_state_ = p - kStateSize;
      if (Freq(last_state_) > kMaxFreq) Rescale(ctx);
    }
    return;
  }
  // The escape codes [sum of all frequencies, Total), and every symbol of this context is then
  // excluded from the parents.
  coder.Encode(hi, scale, scale);
  high_bits_flag_ = high_bit_table_[Sym(last_state_)];
  Ref s = States(ctx);
  for (uint32_t i = 0; i < count; ++i, s += kStateSize) sym_mask_[Sym(s)] = mask_stamp_;
  masked_count_ = static_cast<int32_t>(count);
  last_state_ = 0;
}

void Model::EncodeMasked(RangeEncoder& coder, uint8_t symbol) {
  const Ref ctx = cur_context_;
  const uint32_t count = Count(ctx);
  const uint32_t diff = count - static_cast<uint32_t>(masked_count_);
  See* see;
  uint32_t scale;
  if (count != 256) {
    // The SEE column combines high_bits_flag_ with three tests on this context: fewer unmasked
    // symbols than the parent adds, a low total for its count, and more masked than unmasked
    // symbols.
    const uint32_t column = (diff < Count(Parent(ctx)) - count ? 1 : 0) +
                            (Total(ctx) < 11 * count ? 2 : 0) +
                            (static_cast<uint32_t>(masked_count_) > diff ? 4 : 0) + high_bits_flag_;
    see = &see_table_[count_to_see_[diff - 1]][column];
    // The escape estimate is sum >> shift, and sum decays by that amount. For example, sum 80 with
    // shift 3 codes an escape weight of 10 and leaves 70.
    const uint32_t esc = see->sum >> see->shift;
    see->sum = static_cast<uint16_t>(see->sum - esc);
    scale = esc != 0 ? esc : 1;
  } else {
    see = &see_dummy_;
    scale = 1;
  }
  Ref collected[256];
  uint32_t hi = 0;
  uint32_t found_high = 0;
  Ref found = 0;
  Ref s = States(ctx);
  for (uint32_t n = 0; n < diff; s += kStateSize) {
    if (sym_mask_[Sym(s)] == mask_stamp_) continue;
    collected[n++] = s;
    hi += Freq(s);
    if (Sym(s) == symbol) {
      found = s;
      found_high = hi;
    }
  }
  scale += hi;
  if (found != 0) {
    coder.Encode(found_high - Freq(found), found_high, scale);
    // After 3 << shift hits with shift below 7, sum doubles and shift rises. The estimate keeps
    // its scale but adapts more slowly.
    if (see->shift < kPeriodBits && --see->count == 0) {
      see->sum = static_cast<uint16_t>(see->sum * 2);
      see->count = static_cast<uint8_t>(3 << see->shift++);
    }
    last_state_ = found;
    SetFreq(found, Freq(found) + 4u);
    SetTotal(ctx, Total(ctx) + 4);
    if (Freq(found) > kMaxFreq) Rescale(ctx);
    ++mask_stamp_;
    run_len_ = run_len_init_;
    return;
  }
  coder.Encode(hi, scale, scale);
  for (uint32_t n = 0; n < diff; ++n) sym_mask_[Sym(collected[n])] = mask_stamp_;
  see->sum = static_cast<uint16_t>(see->sum + scale);
  masked_count_ = static_cast<int32_t>(count);
}

void Model::Rescale(Ref ctx) {
  const uint32_t old_count = Count(ctx);
  const Ref first = States(ctx);
  for (Ref s = last_state_; s != first; s -= kStateSize) SwapStates(s, s - kStateSize);
  SetFreq(first, Freq(first) + 4u);
  SetTotal(ctx, Total(ctx) + 4);
  uint32_t esc = Total(ctx) - Freq(first);
  const uint32_t adder = order_drop_ != 0 ? 1 : 0;
  // Frequencies halve, rounded up below full order (adder 1): 7 becomes 4 there and 3 at full
  // order. esc keeps the escape share of the old total.
  SetFreq(first, (Freq(first) + adder) >> 1);
  SetTotal(ctx, Freq(first));
  for (uint32_t i = 1; i < old_count; ++i) {
    Ref p = first + i * kStateSize;
    esc -= Freq(p);
    SetFreq(p, (Freq(p) + adder) >> 1);
    SetTotal(ctx, Total(ctx) + Freq(p));
    if (Freq(p) <= Freq(p - kStateSize)) continue;
    uint8_t moving[kStateSize];
    std::memcpy(moving, heap_.At(p), kStateSize);
    Ref q = p;
    do {
      std::memcpy(heap_.At(q), heap_.At(q - kStateSize), kStateSize);
      q -= kStateSize;
    } while (q != first && moving[1] > Freq(q - kStateSize));
    std::memcpy(heap_.At(q), moving, kStateSize);
  }
  Ref last = first + (old_count - 1) * kStateSize;
  // States halved to zero sit at the end of the sorted list; they are dropped, and their count
  // joins the escape.
  if (Freq(last) == 0) {
    uint32_t zeros = 0;
    for (; Freq(last) == 0; last -= kStateSize) ++zeros;
    esc += zeros;
    SetCount(ctx, old_count - zeros);
    // A lone survivor becomes the context's single state. Its frequency is halved once for each
    // halving of esc, and the states block is freed.
    if (Count(ctx) == 1) {
      uint8_t t[kStateSize];
      std::memcpy(t, heap_.At(first), kStateSize);
      do {
        t[1] = static_cast<uint8_t>(t[1] - (t[1] >> 1));
        esc >>= 1;
      } while (esc > 1);
      heap_.ReleaseUnits(first, (old_count + 1) >> 1);
      std::memcpy(heap_.At(OneState(ctx)), t, kStateSize);
      last_state_ = OneState(ctx);
      return;
    }
  }
  // The total gains half the escape, rounded up. The block shrinks only when the new count needs
  // fewer units.
  SetTotal(ctx, Total(ctx) + esc - (esc >> 1));
  const uint32_t new_count = Count(ctx);
  if ((old_count + 1) >> 1 != (new_count + 1) >> 1) {
    SetStates(ctx, heap_.ShrinkBlock(first, (old_count + 1) >> 1, (new_count + 1) >> 1));
  }
  last_state_ = States(ctx);
}

Ref Model::BuildSuccessors(bool skip_first, Ref p1) {
  Ref pc = cur_context_;
  // up is the text position after the coded symbol. Every parent state whose successor still
  // points there gets a new one-state context for the byte at up.
  const Ref up = Successor(last_state_);
  Ref list[kMaxOrder];
  int listed = 0;
  const uint8_t symbol = Sym(last_state_);
  bool walk = true;
  if (!skip_first) {
    list[listed++] = last_state_;
    if (Parent(pc) == 0) walk = false;
  }
  if (walk) {
    Ref p = 0;
    bool entered = false;
    if (p1 != 0) {
      p = p1;
      pc = Parent(pc);
      entered = true;
    }
    do {
      if (!entered) {
        pc = Parent(pc);
        p = Count(pc) != 1 ? StateFor(pc, symbol) : OneState(pc);
      }
      entered = false;
      if (Successor(p) != up) {
        pc = Successor(p);
        break;
      }
      list[listed++] = p;
    } while (Parent(pc) != 0);
  }
  if (listed == 0) return pc;
  const uint8_t new_symbol = heap_.Byte(up);
  const Ref new_successor = up + 1;
  uint32_t new_freq;
  if (Count(pc) != 1) {
    if (pc <= heap_.text_ptr) return 0;
    const Ref q = StateFor(pc, new_symbol);
    const uint32_t cf = Freq(q) - 1u;
    const uint32_t s0 = Total(pc) - Count(pc) - cf;
    // The new state's frequency comes from the symbol's share in pc. cf 5 against s0 20 gives 2,
    // and cf 20 against s0 10 gives 1 + 69/20 = 4.
    new_freq = 1 + (2 * cf <= s0 ? (5 * cf > s0 ? 1 : 0) : (2 * cf + 3 * s0 - 1) / (2 * s0));
  } else {
    new_freq = Freq(OneState(pc));
  }
  // Contexts are built from the lowest listed order upward. Each is linked to the previous one as
  // its parent and becomes the successor of its listed state, and a failed allocation returns 0.
  while (listed > 0) {
    const Ref c = heap_.AllocContextUnit();
    if (c == 0) return 0;
    SetCount(c, 1);
    heap_.SetByte(OneState(c), new_symbol);
    SetFreq(OneState(c), new_freq);
    SetSuccessor(OneState(c), new_successor);
    SetParent(c, pc);
    SetSuccessor(list[--listed], c);
    pc = c;
  }
  return pc;
}

void Model::UpdateModel() {
  uint8_t fs_symbol = Sym(last_state_);
  const uint32_t fs_freq = Freq(last_state_);
  Ref fs_successor = Successor(last_state_);
  Ref p = 0;
  const Ref pc0 = Parent(cur_context_);
  // While the coded state's frequency is under 31, its state in the parent gains 2 if that state
  // is under 115, or 1 in a binary parent if it is under 32.
  if (fs_freq < 31 && pc0 != 0) {
    if (Count(pc0) != 1) {
      p = StateFor(pc0, fs_symbol);
      if (p != States(pc0) && Freq(p) >= Freq(p - kStateSize)) {
        SwapStates(p, p - kStateSize);
        p -= kStateSize;
      }
      if (Freq(p) < 115) {
        SetFreq(p, Freq(p) + 2u);
        SetTotal(pc0, Total(pc0) + 2);
      }
    } else {
      p = OneState(pc0);
      if (Freq(p) < 32) SetFreq(p, Freq(p) + 1u);
    }
  }
  if (order_drop_ == 0) {
    const Ref built = BuildSuccessors(true, p);
    if (built == 0) {
      RestartAfterExhaustion();
      return;
    }
    cur_context_ = top_context_ = built;
    SetSuccessor(last_state_, built);
    return;
  }
  // Below full order the symbol is appended to the text area, and its successor points at the text
  // just after it. A full text area restarts the model.
  heap_.SetByte(heap_.text_ptr++, fs_symbol);
  Ref successor = heap_.text_ptr;
  if (heap_.text_ptr >= heap_.text_limit) {
    RestartAfterExhaustion();
    return;
  }
  if (fs_successor != 0) {
    if (fs_successor <= heap_.text_ptr) {
      fs_successor = BuildSuccessors(false, p);
      if (fs_successor == 0) {
        RestartAfterExhaustion();
        return;
      }
    }
    // On reaching full order, the real context becomes the successor, and the appended byte is
    // taken back unless cur_context_ is the top context.
    if (--order_drop_ == 0) {
      successor = fs_successor;
      if (top_context_ != cur_context_) --heap_.text_ptr;
    }
  } else {
    SetSuccessor(last_state_, successor);
    fs_successor = cur_context_;
  }
  const uint32_t ns = Count(cur_context_);
  const uint32_t s0 = Total(cur_context_) - ns - (fs_freq - 1);
  for (Ref pc = top_context_; pc != cur_context_; pc = Parent(pc)) {
    const uint32_t ns1 = Count(pc);
    if (ns1 != 1) {
      if ((ns1 & 1) == 0) {
        const Ref grown = heap_.GrowBlock(States(pc), ns1 >> 1);
        if (grown == 0) {
          RestartAfterExhaustion();
          return;
        }
        SetStates(pc, grown);
      }
      SetTotal(pc, Total(pc) + (2 * ns1 < ns ? 1 : 0) +
                       2 * ((4 * ns1 <= ns && Total(pc) <= 8 * ns1) ? 1 : 0));
    } else {
      // A binary context moves its state into a new unit and doubles its frequency, up to 120.
      // esc_init_ becomes the escape part of the new total.
      const Ref q = heap_.TakeUnits(1);
      if (q == 0) {
        RestartAfterExhaustion();
        return;
      }
      std::memcpy(heap_.At(q), heap_.At(OneState(pc)), kStateSize);
      SetStates(pc, q);
      SetFreq(q, Freq(q) < 30 ? 2u * Freq(q) : 120u);
      SetTotal(pc, Freq(q) + static_cast<uint32_t>(esc_init_) + (ns > 3 ? 1 : 0));
    }
    // Example: fs_freq 1, total 10 and s0 20 give cf 32 against sf 30, so the new state gets
    // frequency 2 and the total rises by 3.
    uint32_t cf = 2 * fs_freq * (Total(pc) + 6);
    const uint32_t sf = s0 + Total(pc);
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf ? 1 : 0) + (cf >= 4 * sf ? 1 : 0);
      SetTotal(pc, Total(pc) + 3);
    } else {
      cf = 4 + (cf >= 9 * sf ? 1 : 0) + (cf >= 12 * sf ? 1 : 0) + (cf >= 15 * sf ? 1 : 0);
      SetTotal(pc, Total(pc) + cf);
    }
    const Ref added = States(pc) + ns1 * kStateSize;
    heap_.SetByte(added, fs_symbol);
    SetFreq(added, cf);
    SetSuccessor(added, successor);
    SetCount(pc, ns1 + 1);
  }
  top_context_ = cur_context_ = fs_successor;
}

}  // namespace ppmenc
