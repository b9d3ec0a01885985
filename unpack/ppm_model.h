// Decoding side of the PPM blocks (an order-n context model with binary contexts and SEE):
// block header, model start and restart, and one byte at a time through the range decoder.
// The model's contexts and states live in the heap of PpmAllocator and are referenced by
// 32-bit offsets. Packed bytes are trusted in nothing: every context reached from the stream
// is checked against the heap before use, and a damaged stream ends with -1.
#pragma once
#include <cstdint>

#include "unpack/lz_ppm_model.h"
#include "unpack/ppm_heap.h"
#include "unpack/ppm_range_decoder.h"
#include "unpack/ppm_sub_allocator.h"

class BitReader;

class PpmModel final : public LzPpmModel {
 public:
  static constexpr uint32_t kMaxSymbols = 256;

  PpmModel() = default;
  PpmModel(const PpmModel&) = delete;
  PpmModel& operator=(const PpmModel&) = delete;

  // Reads a block header at the reader's byte position: a new model (with its heap), or the
  // old one carried on with a fresh range decoder. False when the block cannot be decoded.
  bool InitFromStream(BitReader& input, int& escape) override;
  // 0..255, or -1 for damaged data; after -1 the model is unusable until a new model starts.
  int DecodePpmByte() override;
  // What DecodeRun returns when it stopped on its own (room used up, or the input read past
  // its refill border): no symbol is pending.
  static constexpr int kRunPaused = 256;
  // Decodes symbols straight into out[0..room) (room >= 1) while they are literals: stops
  // after the first symbol equal to escape (returned, not stored), on damage (-1), or, with
  // kRunPaused, when room bytes are stored or the input has passed its refill border.
  // written counts the stored bytes. The range decoder reads the input buffer directly and
  // hands the position back to the reader before it returns.
  int DecodeRun(uint8_t* out, uint32_t room, int escape, uint32_t& written);
  // Frees the heap; the model is gone until a header starts a new one.
  void Release();

  // The heap size a model asked for could not be allocated (the caller may report it as
  // out of memory; the block counts as undecodable).
  bool HeapFailed() const { return heap_failed; }
  const PpmAllocator& Heap() const { return allocator; }
  int Order() const { return model_order; }

 private:
  struct SeeContext {
    uint16_t Sum;
    uint8_t Shift;
    uint8_t Count;
  };

  PpmContext* Context(uint32_t ref) const { return reinterpret_cast<PpmContext*>(allocator.Heap() + ref); }
  PpmState* State(uint32_t ref) const { return reinterpret_cast<PpmState*>(allocator.Heap() + ref); }
  PpmState* States(const PpmContext* ctx) const { return State(ctx->States()); }
  uint32_t RefOf(const void* record) const { return uint32_t(static_cast<const uint8_t*>(record) - allocator.Heap()); }

  void StartModel(int order);
  void RestartModel();
  void FillDerivedTables();
  // The range decoder's interval while a symbol (or a run of them) is decoded: kept in
  // registers, and stored back in coder afterwards.
  struct Interval {
    uint32_t low, code, range;
  };
  // One symbol (0..255) or -1 on damage: the first guess in CurContext or its binary state,
  // then escapes to shorter contexts; the model update; the interval normalised. Input gives
  // the next byte of the stream (Next()).
  template <class Input>
  int DecodeSymbol(Interval& rc, Input& in);
  // The escapes after the first step's in the context ctx: the state found in a shorter
  // context, or nullptr on damage.
  template <class Input>
  PpmState* DecodeEscapes(uint8_t* ctx, Interval& rc, Input& in);
  // Halves the frequencies of ctx, dropping states that reach 0.
  void Rescale(PpmContext* ctx);
  void UpdateModel();
  // Creates the contexts the last symbol leads to; 0 when the heap is exhausted.
  uint32_t BuildSuccessors(bool skip_first, PpmState* parent_state);
  // A damaged stream leaves the model in no usable state: nothing decodes until a new start.
  int Fail();

  SeeContext see_table[25][16] = {};  // escape estimators by unmasked count and context shape
  SeeContext see_dummy = {};          // contexts with all 256 symbols
  uint32_t cur_context = 0;           // where the next symbol is decoded
  uint32_t top_context = 0;           // highest-order context of the position
  uint32_t last_state = 0;            // state of the last symbol; 0 after an escape
  int32_t masked_count = 0;           // symbols masked by the escapes so far
  int32_t esc_init = 0;               // escape estimate from the last binary-context escape
  int32_t order_drop = 0;             // orders the position lies below the model order
  int32_t model_order = 0;
  int32_t run_len = 0, run_len_init = 0;  // run of successful first-state predictions
  // 0xFF for a symbol still open in the current symbol's escapes, 0 once an escape has
  // excluded it; set to all 0xFF when a symbol's first escape happens (so exclusions never
  // outlive the symbol, as with the format's mask stamps).
  uint8_t open_mask[256] = {};
  uint8_t count_to_see[256] = {};
  uint8_t count_to_bin[256] = {};
  uint8_t last_hit = 0;
  uint8_t high_bits_flag = 0;
  // Set (until the model restarts) once the model may hold a context with a symbol its
  // parent lacks: Rescale dropped states from a context below the model's order (one at
  // the order has no contexts below it), or a context was built from a text byte its
  // parent's single state does not match. Until then every symbol masked by a symbol's
  // escapes is in each context it escapes to, which lets DecodeEscapes skip counting the
  // open states there.
  bool model_unsound = false;
  // HighBitTable of the Symbol of LastState, kept from the end of the last symbol.
  uint32_t prev_high_bit = 0;
  bool heap_failed = false;
  uint16_t bin_prob[128][64] = {};  // probability of a binary context's symbol, of 16384
  PpmRangeDecoder coder;
  PpmAllocator allocator;
};
