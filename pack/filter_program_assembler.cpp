// Instruction encoding of the filter machine, writer side (see filter_program_assembler.h).
#include "pack/filter_program_assembler.h"

#include "pack/filter_number_writer.h"

namespace pack {
namespace {

// Which opcodes carry the byte-mode bit (the machine's table, codes 0..39).
bool HasByteMode(uint32_t opcode) {
  constexpr bool kByteMode[40] = {
      true,  true,  true,  true,  false, false, true,  true,  false, true,  true,  true,  true, false,
      false, false, false, false, false, false, false, false, false, true,  true,  true,  true, true,
      false, false, false, false, false, false, true,  true,  true,  true,  true,  false};
  return kByteMode[opcode];
}

}  // namespace

ProgramAssembler::ProgramAssembler() { bits_.Write(0, 1); }  // no static data

void ProgramAssembler::Emit(Opcode opcode, bool byte_mode, std::vector<AsmOperand> operands) {
  if (opcode < 8) {
    bits_.Write(opcode, 4);
  } else {
    bits_.Write(opcode + 24, 6);
  }
  if (HasByteMode(opcode)) bits_.Write(byte_mode ? 1 : 0, 1);
  for (const AsmOperand& operand : operands) WriteOperand(operand, byte_mode);
}

void ProgramAssembler::WriteOperand(const AsmOperand& operand, bool byte_mode) {
  switch (operand.kind) {
    case AsmOperand::Kind::kRegister:
      bits_.Write(8 | operand.reg, 4);
      return;
    case AsmOperand::Kind::kImmediate:
      bits_.Write(0, 2);
      if (byte_mode) {
        bits_.Write(operand.value & 0xFF, 8);
      } else {
        WriteFilterNumber(bits_, operand.value);
      }
      return;
    case AsmOperand::Kind::kMemory:
      if (operand.value == 0) {
        bits_.Write(0b010000 | operand.reg, 6);
      } else {
        bits_.Write(0b0110000 | operand.reg, 7);
        WriteFilterNumber(bits_, operand.value);
      }
      return;
    case AsmOperand::Kind::kTarget:
      // 256 and above name an absolute instruction index.
      bits_.Write(0, 2);
      WriteFilterNumber(bits_, operand.value + 256);
      return;
  }
}

std::vector<uint8_t> ProgramAssembler::Finish() {
  // The decoder stops decoding once its byte position reaches the code length, so a
  // partly used last byte would be read as one more instruction: unreachable INC r0
  // (9 bits each) pad to a whole byte.
  while (bits_.BitCount() % 8 != 0) {
    bits_.Write(kInc, 4);
    bits_.Write(0, 1);
    bits_.Write(8, 4);  // r0
  }
  std::vector<uint8_t> body = bits_.Finish();
  uint8_t check = 0;
  for (uint8_t b : body) check ^= b;
  body.insert(body.begin(), check);
  return body;
}

}  // namespace pack
