// PPM block header, model start and restart. The header's order and heap size are taken as
// the stream gives them (every value of the two bytes is a valid setting); the heap is
// allocated once per size and kept while later headers ask for the same size.
#include <cstring>

#include "unpack/bit_reader.h"
#include "unpack/ppm_model.h"

namespace {

// Header flags byte.
constexpr uint8_t kNewEscapeFlag = 0x40;
constexpr uint8_t kNewModelFlag = 0x20;
constexpr uint8_t kOrderCodeMask = 0x1F;
// Order codes above 16 step by 3 up to 64; order 1 means "no PPM": the heap is freed.
constexpr int kLinearOrders = 16;
constexpr int kOrderStep = 3;
constexpr int kOrderOff = 1;
// Runs are counted from -(order, at most 12) - 1.
constexpr int kMaxRunOrder = 12;

constexpr uint32_t kRootSymbols = PpmModel::kMaxSymbols;
constexpr uint16_t kInitialBinaryEscapes[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
constexpr uint32_t kBinaryScale = 1u << PpmRangeDecoder::kBinaryShift;
constexpr uint8_t kSeeShift = 3;  // adaptation period of 7 bits less 4
constexpr uint8_t kSeeCount = 4;
constexpr uint8_t kSeeDummyShift = 7;

}  // namespace

bool PpmModel::InitFromStream(BitReader& input, int& escape) {
  uint8_t flags = input.NextInputByte();
  uint32_t megabytes = 0;
  if (flags & kNewModelFlag) {
    megabytes = input.NextInputByte() + 1u;
  } else if (allocator.HeapSize() == 0) {
    return false;
  }
  if (flags & kNewEscapeFlag) escape = input.NextInputByte();
  coder.Start(&input);

  if (flags & kNewModelFlag) {
    int order = (flags & kOrderCodeMask) + 1;
    if (order > kLinearOrders) order = kLinearOrders + (order - kLinearOrders) * kOrderStep;
    if (order == kOrderOff) {
      Release();
      return false;
    }
    heap_failed = !allocator.StartAllocator(megabytes);
    if (heap_failed) {
      Release();
      return false;
    }
    StartModel(order);
  }
  return cur_context != 0;
}

void PpmModel::Release() {
  allocator.StopAllocator();
  cur_context = top_context = last_state = 0;
}

int PpmModel::Fail() {
  cur_context = top_context = last_state = 0;
  return -1;
}

void PpmModel::StartModel(int order) {
  model_order = order;
  RestartModel();
  FillDerivedTables();
  see_dummy.Shift = kSeeDummyShift;
}

void PpmModel::FillDerivedTables() {
  count_to_bin[0] = 0;
  count_to_bin[1] = 2;
  for (int i = 2; i < 11; i++) count_to_bin[i] = 4;
  for (int i = 11; i < 256; i++) count_to_bin[i] = 6;
  // 0, 1, 2, then each value v >= 3 repeated v - 2 times.
  int index = 0;
  for (; index < 3; index++) count_to_see[index] = uint8_t(index);
  for (int value = 3, left = 1; index < 256; index++) {
    count_to_see[index] = uint8_t(value);
    if (--left == 0) left = ++value - 2;
  }
}

void PpmModel::RestartModel() {
  std::memset(open_mask, 0xFF, sizeof open_mask);
  allocator.ResetAllocator();
  run_len_init = -(model_order < kMaxRunOrder ? model_order : kMaxRunOrder) - 1;

  // A fresh heap always has room for the root and its 128-unit state array.
  cur_context = top_context = allocator.AllocContextUnit();
  PpmContext* root = Context(cur_context);
  root->SetParent(0);
  order_drop = model_order;
  root->SetSymbolCount(kRootSymbols);
  root->SetFreqTotal(kRootSymbols + 1);
  uint32_t states = allocator.TakeUnits(kRootSymbols / 2);
  root->SetStates(states);
  PpmState* s = State(states);
  for (uint32_t i = 0; i < kRootSymbols; i++) {
    s[i].Symbol = uint8_t(i);
    s[i].Freq = 1;
    s[i].SetSuccessor(0);
  }
  last_state = states;
  prev_high_bit = 0;  // symbol 0
  model_unsound = false;
  run_len = run_len_init;
  last_hit = 0;

  for (int i = 0; i < 128; i++) {
    for (int k = 0; k < 8; k++) {
      uint16_t p = uint16_t(kBinaryScale - kInitialBinaryEscapes[k] / (i + 2));
      for (int m = 0; m < 64; m += 8) bin_prob[i][k + m] = p;
    }
  }
  for (int i = 0; i < 25; i++) {
    for (int k = 0; k < 16; k++) see_table[i][k] = {uint16_t((5 * i + 10) << kSeeShift), kSeeShift, kSeeCount};
  }
}
