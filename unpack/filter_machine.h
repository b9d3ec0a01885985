// The filter machine: 256 KB of memory, eight registers and three flags that run prepared
// filter programs. Programs are hostile: every address is masked into memory, and a step
// budget ends any program that loops.
#pragma once
#include <cstdint>

#include "unpack/filter_layout.h"
#include "unpack/filter_program.h"

class FilterMachine {
 public:
  // A run ends after this many control transfers and straight-line steps together.
  static constexpr int32_t kStepBudget = 25000000;

  static constexpr uint32_t kFlagCarry = 0x00000001;
  static constexpr uint32_t kFlagZero = 0x00000002;
  static constexpr uint32_t kFlagSign = 0x80000000;

  // Tools that run many hostile programs (fuzzing) may choose a smaller budget.
  explicit FilterMachine(int32_t step_budget = kStepBudget) : step_budget_(step_budget) {}
  ~FilterMachine();
  FilterMachine(const FilterMachine&) = delete;
  FilterMachine& operator=(const FilterMachine&) = delete;

  // Allocates memory on first use; false when memory is short.
  bool EnsureMemory();
  bool HasMemory() const { return memory_ != nullptr; }
  uint8_t* Memory() { return memory_; }

  // Copies as much of bytes as fits below the end of memory to position.
  void CopyToMemory(uint32_t position, const uint8_t* bytes, uint32_t length);

  // Runs program (memory must exist) and sets its output, output_size and the global data to
  // keep for the next use. False only when memory for the kept global data is short.
  bool RunProgram(FilterProgram& program);

  // Runs count instructions of code from the machine's current state; false when the step
  // budget ran out. Exposed so that hand-assembled programs can be checked register by register.
  bool Interpret(FilterInstruction* code, uint32_t count);

  uint32_t reg[8] = {};  // reg[7] is the stack pointer
  uint32_t flags = 0;

 private:
  uint8_t* Place(FilterOperand& op);
  void RunNative(uint32_t number);

  int32_t step_budget_;
  uint8_t* memory_ = nullptr;  // kFilterMemorySize + kFilterMemorySpare bytes
};
