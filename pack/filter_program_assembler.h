// Assembles filter-machine instructions into program code as the stream carries it: a
// check byte, the static-data flag, then the instructions in their bit encoding. Used for
// the programs the machine interprets (those it does not know as standard filters).
#pragma once
#include <cstdint>
#include <vector>

#include "pack/lz_bit_writer.h"

namespace pack {

struct AsmOperand {
  enum class Kind { kRegister, kImmediate, kMemory, kTarget } kind = Kind::kImmediate;
  uint32_t reg = 0;    // register, or the base register of a memory operand
  uint32_t value = 0;  // immediate, displacement, or instruction index of a jump target
};

inline AsmOperand Reg(uint32_t r) { return {AsmOperand::Kind::kRegister, r, 0}; }
inline AsmOperand Imm(uint32_t v) { return {AsmOperand::Kind::kImmediate, 0, v}; }
inline AsmOperand Mem(uint32_t r, uint32_t displacement = 0) { return {AsmOperand::Kind::kMemory, r, displacement}; }
inline AsmOperand Target(uint32_t index) { return {AsmOperand::Kind::kTarget, 0, index}; }

class ProgramAssembler {
 public:
  // The opcodes our programs use, numbered as the machine numbers them.
  enum Opcode : uint32_t { kMov = 0, kCmp = 1, kAdd = 2, kSub = 3, kJz = 4, kJnz = 5, kInc = 6,
                           kJmp = 8, kAnd = 10, kJa = 17, kRet = 22, kShr = 25, kMovzx = 32 };

  ProgramAssembler();
  // Appends one instruction; byte_mode is dropped for opcodes without the bit.
  void Emit(Opcode opcode, bool byte_mode = false, std::vector<AsmOperand> operands = {});
  // The code bytes. The caller's last instruction must end the program (RET or JMP):
  // the filler that pads the code to whole bytes follows it and is never reached.
  std::vector<uint8_t> Finish();

 private:
  void WriteOperand(const AsmOperand& operand, bool byte_mode);
  lz::BitWriter bits_;
};

}  // namespace pack
