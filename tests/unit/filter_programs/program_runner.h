// Prepares code and runs it on a fresh machine, for tests that check registers and memory.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "unpack/filter_machine.h"
#include "unpack/filter_program.h"

namespace filtertest {

struct ProgramRunner {
  FilterMachine machine;
  FilterProgram program;

  explicit ProgramRunner(const std::vector<uint8_t>& code) {
    EXPECT_TRUE(machine.EnsureMemory());
    EXPECT_TRUE(PrepareProgram(code.data(), uint32_t(code.size()), program));
  }
  void Run() { EXPECT_TRUE(machine.RunProgram(program)); }
  uint8_t* Memory() { return machine.Memory(); }
  uint32_t Word(uint32_t address) { return LoadLe32(machine.Memory() + address); }
  uint32_t Global(uint32_t offset) { return Word(kFilterGlobalAddress + offset); }
};

}  // namespace filtertest
