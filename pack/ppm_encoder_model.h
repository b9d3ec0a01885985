// The PPM model on the encoding side: order-n contexts with information inheritance,
// binary contexts, secondary escape estimation, rescaling and restart on heap exhaustion,
// kept in step with the decoder's model so both predict every symbol identically.
#pragma once
#include <cstdint>

#include "pack/ppm_encoder_heap.h"
#include "pack/ppm_range_encoder.h"

namespace ppmenc {

class Model {
 public:
  // A fresh model of this order (2..64) in a heap of megabytes (1..256).
  void Start(int order, uint32_t megabytes);
  bool started() const { return cur_context_ != 0; }
  // Restarts on heap exhaustion so far.
  int restarts() const { return restarts_; }
  // Codes one byte; the model then moves on as the decoder's does after decoding it.
  void EncodeSymbol(RangeEncoder& coder, uint8_t symbol);

 private:
  struct See {
    uint16_t sum = 0;
    uint8_t shift = 0;
    uint8_t count = 0;
  };

  void Restart();
  // Heap exhausted: start over, and have the mask cleared after this symbol.
  void RestartAfterExhaustion();
  void EncodeBinary(RangeEncoder& coder, uint8_t symbol);
  void EncodeFirst(RangeEncoder& coder, uint8_t symbol);
  void EncodeMasked(RangeEncoder& coder, uint8_t symbol);
  void Rescale(Ref ctx);
  void UpdateModel();
  Ref BuildSuccessors(bool skip_first, Ref p1);
  Ref StateFor(Ref ctx, uint8_t symbol) const;
  void SwapStates(Ref a, Ref b);
  void ClearMask();

  // Heap record fields: a state is {symbol, freq, successor}; a context is {symbol count,
  // freq total, states, parent}, with its single state in place of the last three fields'
  // first six bytes when it has one symbol.
  uint8_t Sym(Ref s) const { return heap_.Byte(s); }
  uint8_t Freq(Ref s) const { return heap_.Byte(s + 1); }
  Ref Successor(Ref s) const { return heap_.U32(s + 2); }
  void SetFreq(Ref s, uint32_t f) { heap_.SetByte(s + 1, static_cast<uint8_t>(f)); }
  void SetSuccessor(Ref s, Ref v) { heap_.SetU32(s + 2, v); }
  uint32_t Count(Ref c) const { return heap_.U16(c); }
  uint32_t Total(Ref c) const { return heap_.U16(c + 2); }
  Ref States(Ref c) const { return heap_.U32(c + 4); }
  Ref Parent(Ref c) const { return heap_.U32(c + 8); }
  static Ref OneState(Ref c) { return c + 2; }
  void SetCount(Ref c, uint32_t n) { heap_.SetU16(c, static_cast<uint16_t>(n)); }
  void SetTotal(Ref c, uint32_t t) { heap_.SetU16(c + 2, static_cast<uint16_t>(t)); }
  void SetStates(Ref c, Ref s) { heap_.SetU32(c + 4, s); }
  void SetParent(Ref c, Ref p) { heap_.SetU32(c + 8, p); }

  Heap heap_;
  See see_table_[25][16];
  See see_dummy_;
  Ref cur_context_ = 0;
  Ref top_context_ = 0;
  Ref last_state_ = 0;
  int32_t masked_count_ = 0;
  int32_t esc_init_ = 0;
  int32_t order_drop_ = 0;
  int32_t model_order_ = 0;
  int32_t run_len_ = 0;
  int32_t run_len_init_ = 0;
  uint8_t sym_mask_[256] = {};
  uint8_t count_to_see_[256] = {};
  uint8_t count_to_bin_[256] = {};
  uint8_t high_bit_table_[256] = {};
  uint8_t mask_stamp_ = 0;
  uint8_t last_hit_ = 0;
  uint8_t high_bits_flag_ = 0;
  uint16_t bin_prob_[128][64] = {};
  int restarts_ = 0;
};

}  // namespace ppmenc
