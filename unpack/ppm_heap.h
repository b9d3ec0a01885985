// Views of the PPM model's records inside its heap. Every reference stored in the heap is a
// 4-byte little-endian offset from the heap start (0 is null), so the model is the same on
// 32- and 64-bit builds; fields are moved with memcpy, so no alignment or aliasing is assumed.
#pragma once
#include <cstdint>
#include <cstring>

// Whole-word moves: one load or store instead of a byte each (the heap is little-endian on
// every host; a big-endian one swaps).
inline uint32_t HeapLoad16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap16(v);
#endif
  return v;
}
inline uint32_t HeapLoad32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}
inline void HeapStore16(uint8_t* p, uint32_t v) {
  uint16_t w = uint16_t(v);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap16(w);
#endif
  std::memcpy(p, &w, 2);
}
inline void HeapStore32(uint8_t* p, uint32_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  std::memcpy(p, &v, 4);
}

// One symbol's statistics: 6 bytes, two to a unit.
struct PpmState {
  uint8_t Symbol;
  uint8_t Freq;
  uint8_t successor_bytes[4];  // a context, or a position in the text area

  uint32_t Successor() const { return HeapLoad32(successor_bytes); }
  void SetSuccessor(uint32_t ref) { HeapStore32(successor_bytes, ref); }
};
static_assert(sizeof(PpmState) == 6 && alignof(PpmState) == 1);

// A context: exactly one 12-byte unit. With a single state, that state (OneState) lies over
// FreqTotal and States; the model reads FreqTotal of such a context as those bytes.
struct PpmContext {
  uint8_t raw[12];

  uint32_t SymbolCount() const { return HeapLoad16(raw); }
  void SetSymbolCount(uint32_t n) { HeapStore16(raw, n); }
  uint32_t FreqTotal() const { return HeapLoad16(raw + 2); }
  void SetFreqTotal(uint32_t total) { HeapStore16(raw + 2, total); }
  uint32_t States() const { return HeapLoad32(raw + 4); }
  void SetStates(uint32_t ref) { HeapStore32(raw + 4, ref); }
  uint32_t Parent() const { return HeapLoad32(raw + 8); }
  void SetParent(uint32_t ref) { HeapStore32(raw + 8, ref); }
  PpmState* OneState() { return reinterpret_cast<PpmState*>(raw + 2); }
};
static_assert(sizeof(PpmContext) == 12 && alignof(PpmContext) == 1);

// Field by field, as the model reads states: see SwapStates.
inline void CopyState(PpmState* to, const PpmState* from) {
  to->Symbol = from->Symbol;
  to->Freq = from->Freq;
  to->SetSuccessor(from->Successor());
}

// Field by field, as the model reads states: a load spanning fields stored separately just
// before (or a field of a wider store) would wait for those stores to retire.
inline void SwapStates(PpmState* a, PpmState* b) {
  const uint8_t symbol = a->Symbol, freq = a->Freq;
  const uint32_t successor = a->Successor();
  a->Symbol = b->Symbol;
  a->Freq = b->Freq;
  a->SetSuccessor(b->Successor());
  b->Symbol = symbol;
  b->Freq = freq;
  b->SetSuccessor(successor);
}
