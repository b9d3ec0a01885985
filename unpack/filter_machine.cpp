// Filter machine memory and the frame of a run: registers and global area in, output range
// and kept global data out. Output ranges read back from memory are clipped into it.
#include "unpack/filter_machine.h"

#include <cstdlib>
#include <cstring>

#include "unpack/filter_native.h"

FilterMachine::~FilterMachine() { free(memory_); }

bool FilterMachine::EnsureMemory() {
  if (memory_ == nullptr) memory_ = static_cast<uint8_t*>(calloc(kFilterMemorySize + kFilterMemorySpare, 1));
  return memory_ != nullptr;
}

void FilterMachine::CopyToMemory(uint32_t position, const uint8_t* bytes, uint32_t length) {
  if (position >= kFilterMemorySize) return;
  uint32_t room = kFilterMemorySize - position;
  uint8_t* place = memory_ + position;
  // A chained filter's input may be the previous output already lying in memory.
  if (bytes != place) memmove(place, bytes, length < room ? length : room);
}

bool FilterMachine::RunProgram(FilterProgram& program) {
  memcpy(reg, program.initial_registers, sizeof(program.initial_registers));
  uint8_t* global = memory_ + kFilterGlobalAddress;
  uint32_t global_size = program.global_data.Size() < kFilterGlobalSize ? program.global_data.Size() : kFilterGlobalSize;
  if (global_size > 0) memcpy(global, program.global_data.Data(), global_size);
  uint32_t static_room = kFilterGlobalSize - global_size;
  uint32_t static_size = program.static_data.Size() < static_room ? program.static_data.Size() : static_room;
  if (static_size > 0) memcpy(global + global_size, program.static_data.Data(), static_size);
  reg[7] = kFilterStackTop;
  flags = 0;

  FilterInstruction* code = program.Code();
  // A program that ran out of budget once ends at once in every later use.
  if (!Interpret(code, program.instruction_count) && program.instruction_count > 0) code[0] = FilterInstruction{};

  uint32_t position = LoadLe32(global + kGlobalOutputPos) & kFilterMemoryMask;
  uint32_t size = LoadLe32(global + kGlobalBlockLength) & kFilterMemoryMask;
  if (position + size >= kFilterMemorySize) position = size = 0;
  program.output = memory_ + position;
  program.output_size = size;

  program.global_data.Clear();
  uint32_t keep = LoadLe32(global + kGlobalKeepSize);
  if (keep > kFilterGlobalSize) keep = kFilterGlobalSize;
  return keep == 0 || program.global_data.Assign(global, kFilterFixedGlobalSize + keep);
}

void FilterMachine::RunNative(uint32_t number) {
  // Native filters take the block length from the global area, as a program would.
  reg[4] = LoadLe32(memory_ + kFilterGlobalAddress + kGlobalBlockLength);
  RunNativeFilter(number, memory_, reg);
}
