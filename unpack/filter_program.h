// A prepared filter program: decoded instructions (or one native-filter call) with the data
// a run needs. Preparation trusts nothing in the code bytes; every program it makes ends
// with RET, and operand fields are plain numbers that the interpreter masks before use.
#pragma once
#include <cstdint>

#include "format/standard_filters.h"
#include "unpack/filter_bytes.h"

enum FilterOpcode : uint8_t {
  kOpMov, kOpCmp, kOpAdd, kOpSub, kOpJz, kOpJnz, kOpInc, kOpDec,
  kOpJmp, kOpXor, kOpAnd, kOpOr, kOpTest, kOpJs, kOpJns, kOpJb,
  kOpJbe, kOpJa, kOpJae, kOpPush, kOpPop, kOpCall, kOpRet, kOpNot,
  kOpShl, kOpShr, kOpSar, kOpNeg, kOpPusha, kOpPopa, kOpPushf, kOpPopf,
  kOpMovzx, kOpMovsx, kOpXchg, kOpMul, kOpDiv, kOpAdc, kOpSbb, kOpPrint,
  kOpNative,  // only made by preparation: run the native filter numbered in operand 1
};
constexpr uint32_t kCodedOpcodeCount = 40;

enum FilterOperandKind : uint8_t { kOperandRegister, kOperandImmediate, kOperandMemory, kOperandNone };

struct FilterOperand {
  FilterOperandKind kind = kOperandNone;
  bool indexed = false;  // memory operand whose address adds register `value`
  // Register number (registers, indexed memory) or the immediate itself. Immediates and
  // unused operands live here: a program that writes to one changes its own code.
  uint32_t value = 0;
  uint32_t base = 0;  // displacement of memory operands
};

struct FilterInstruction {
  FilterOpcode opcode = kOpRet;
  bool byte_mode = false;
  FilterOperand op1;
  FilterOperand op2;
};

class FilterProgram {
 public:
  FilterProgram() = default;
  ~FilterProgram();
  FilterProgram(const FilterProgram&) = delete;
  FilterProgram& operator=(const FilterProgram&) = delete;

  // The instructions a run executes: its own, or those of the stored filter it came from.
  FilterInstruction* Code() { return instruction_source != nullptr ? instruction_source : instructions; }

  FilterInstruction* instructions = nullptr;  // owned; null for a pending run
  FilterInstruction* instruction_source = nullptr;
  uint32_t instruction_count = 0;
  FilterBytes global_data;
  FilterBytes static_data;
  uint32_t initial_registers[7] = {};
  const uint8_t* output = nullptr;  // into the machine's memory, valid until its next run
  uint32_t output_size = 0;
};

// Decodes code bytes into program (whose instructions must still be empty). False only when
// memory is short; bad code gives a program of RET alone.
bool PrepareProgram(const uint8_t* code, uint32_t length, FilterProgram& program);
