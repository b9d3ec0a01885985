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
  // Contexts lie above the text and wholly inside the heap.
  bool ValidContext(uint32_t ref) const { return ref > allocator.text_ptr && ref <= allocator.HeapEnd(); }
  // A state array of count states (at most 256), in whole units, lies above the text and
  // wholly inside the heap; the unit's spare half is where UpdateModel appends a state.
  // Its start is tested as a context's is, so the end test cannot wrap past 2^32.
  bool ValidStates(uint32_t ref, uint32_t count) const {
    return count <= kMaxSymbols && ValidContext(ref) &&
           ref + ((count + 1) >> 1) * kPpmUnitSize <= allocator.HeapEnd() + kPpmUnitSize;
  }

  // The state of symbol in the context at ctx_ref (its single state, if it has one); nullptr
  // when ctx_ref is no context or the context lacks the symbol.
  PpmState* StateOf(uint32_t ctx_ref, uint8_t symbol) const;
  void StartModel(int order);
  void RestartModel();
  void FillDerivedTables();
  // Decodes in CurContext: false on damage.
  bool DecodeFirst(PpmContext* ctx);
  bool DecodeBinary(PpmContext* ctx);
  bool DecodeMasked(PpmContext* ctx);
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
  uint8_t sym_mask[256] = {};         // a symbol is masked when its entry equals mask_stamp
  uint8_t count_to_see[256] = {};
  uint8_t count_to_bin[256] = {};
  uint8_t high_bit_table[256] = {};
  uint8_t mask_stamp = 0;
  uint8_t last_hit = 0;
  uint8_t high_bits_flag = 0;
  bool heap_failed = false;
  uint16_t bin_prob[128][64] = {};  // probability of a binary context's symbol, of 16384
  PpmRangeDecoder coder;
  PpmAllocator allocator;
};
