// Program preparation: check byte, recognition of the standard filters, static data and the
// instruction decoder. The code bytes are hostile; reads go through FilterBitInput and the
// instruction count is bounded by the number of code bits.
#include "unpack/filter_program.h"

#include <cstdlib>

#include "unpack/crc32.h"
#include "unpack/filter_bit_input.h"

namespace {

// Only this much code is loaded; decoding never looks beyond it.
constexpr uint32_t kMaxLoadedCode = 32768;
// Every decoded instruction takes at least 4 code bits, so a code of n bytes yields at most
// 2n instructions, plus the closing RET (a native call replaces decoding altogether).
constexpr uint32_t kInstructionsPerCodeByte = 2;
constexpr uint32_t kExtraInstructions = 2;

// Traits of the coded opcodes: operand count, byte-mode bit present, single immediate operand
// is a code position.
constexpr uint8_t kOperandCountMask = 3;
constexpr uint8_t kHasByteMode = 4;
constexpr uint8_t kTakesCodePosition = 8;
constexpr uint8_t kTwoWithByteMode = 2 | kHasByteMode;
constexpr uint8_t kOneWithByteMode = 1 | kHasByteMode;
constexpr uint8_t kJump = 1 | kTakesCodePosition;
constexpr uint8_t kInstructionTraits[kCodedOpcodeCount] = {
    kTwoWithByteMode, kTwoWithByteMode, kTwoWithByteMode, kTwoWithByteMode,  // MOV CMP ADD SUB
    kJump, kJump, kOneWithByteMode, kOneWithByteMode,                        // JZ JNZ INC DEC
    kJump, kTwoWithByteMode, kTwoWithByteMode, kTwoWithByteMode,             // JMP XOR AND OR
    kTwoWithByteMode, kJump, kJump, kJump,                                   // TEST JS JNS JB
    kJump, kJump, kJump, 1,                                                  // JBE JA JAE PUSH
    1, kJump, 0, kOneWithByteMode,                                           // POP CALL RET NOT
    kTwoWithByteMode, kTwoWithByteMode, kTwoWithByteMode, kOneWithByteMode,  // SHL SHR SAR NEG
    0, 0, 0, 0,                                                              // PUSHA POPA PUSHF POPF
    2, 2, kTwoWithByteMode, kTwoWithByteMode,                                // MOVZX MOVSX XCHG MUL
    kTwoWithByteMode, kTwoWithByteMode, kTwoWithByteMode, 0,                 // DIV ADC SBB PRINT
};

void DecodeOperand(FilterBitInput& in, bool byte_mode, FilterOperand& op) {
  uint32_t v = in.Peek16();
  if (v & 0x8000) {  // 1rrr
    op.kind = kOperandRegister;
    op.value = (v >> 12) & 7;
    in.Skip(4);
  } else if ((v & 0xC000) == 0) {  // 00
    op.kind = kOperandImmediate;
    if (byte_mode) {
      op.value = (v >> 6) & 0xFF;
      in.Skip(10);
    } else {
      in.Skip(2);
      op.value = ReadFilterNumber(in);
    }
  } else {
    op.kind = kOperandMemory;
    if ((v & 0x2000) == 0) {  // 010rrr: [r]
      op.indexed = true;
      op.value = (v >> 10) & 7;
      in.Skip(6);
    } else if ((v & 0x1000) == 0) {  // 0110rrr: [r + base]
      op.indexed = true;
      op.value = (v >> 9) & 7;
      in.Skip(7);
      op.base = ReadFilterNumber(in);
    } else {  // 0111: [base]
      in.Skip(4);
      op.base = ReadFilterNumber(in);
    }
  }
}

// Jump and call immediates are coded relative to the instruction for short distances.
uint32_t CodePosition(uint32_t coded, uint32_t index) {
  if (coded >= 256) return coded - 256;
  if (coded >= 136)
    coded -= 264;
  else if (coded >= 16)
    coded -= 8;
  else if (coded >= 8)
    coded -= 16;
  return coded + index;
}

void DecodeInstruction(FilterBitInput& in, uint32_t index, FilterInstruction& ins) {
  uint32_t v = in.Peek16();
  uint32_t opcode;
  if ((v & 0x8000) == 0) {
    opcode = v >> 12;
    in.Skip(4);
  } else {
    opcode = (v >> 10) - 24;  // 8..39
    in.Skip(6);
  }
  ins.opcode = static_cast<FilterOpcode>(opcode);
  uint8_t traits = kInstructionTraits[opcode];
  ins.byte_mode = (traits & kHasByteMode) != 0 && in.Read(1) != 0;
  uint32_t operands = traits & kOperandCountMask;
  if (operands >= 1) DecodeOperand(in, ins.byte_mode, ins.op1);
  if (operands == 2) DecodeOperand(in, ins.byte_mode, ins.op2);
  if (operands == 1 && ins.op1.kind == kOperandImmediate && (traits & kTakesCodePosition))
    ins.op1.value = CodePosition(ins.op1.value, index);
}

bool CheckByteMatches(const uint8_t* code, uint32_t loaded) {
  if (loaded == 0) return false;
  uint8_t sum = 0;
  for (uint32_t i = 1; i < loaded; i++) sum ^= code[i];
  return sum == code[0];
}

const StandardFilter* RecogniseStandardFilter(const uint8_t* code, uint32_t length) {
  uint32_t crc = Crc32Of(code, length);
  for (const StandardFilter& filter : kStandardFilters)
    if (filter.code_length == length && filter.crc == crc) return &filter;
  return nullptr;
}

}  // namespace

FilterProgram::~FilterProgram() { free(instructions); }

bool PrepareProgram(const uint8_t* code, uint32_t length, FilterProgram& program) {
  uint32_t loaded = length < kMaxLoadedCode ? length : kMaxLoadedCode;
  uint32_t capacity = loaded * kInstructionsPerCodeByte + kExtraInstructions;
  FilterInstruction* out = static_cast<FilterInstruction*>(malloc(capacity * sizeof(FilterInstruction)));
  if (out == nullptr) return false;
  uint32_t count = 0;

  if (CheckByteMatches(code, loaded)) {
    FilterBitInput in(code, loaded);
    in.Skip(8);
    uint32_t decode_length = loaded;
    if (const StandardFilter* standard = RecogniseStandardFilter(code, length)) {
      out[count] = FilterInstruction{};
      out[count].opcode = kOpNative;
      out[count].op1.value = standard->number;
      count++;
      decode_length = 0;
    }
    if (in.Read(1)) {
      uint32_t wanted = ReadFilterNumber(in) + 1;
      if (!program.static_data.Resize(loaded)) {
        free(out);
        return false;
      }
      uint32_t taken = 0;
      while (in.BytePos() < decode_length && taken < wanted) program.static_data.Data()[taken++] = uint8_t(in.Read(8));
      program.static_data.Resize(taken);
    }
    while (in.BytePos() < decode_length && count + 1 < capacity) {
      out[count] = FilterInstruction{};
      DecodeInstruction(in, count, out[count]);
      count++;
    }
  }
  out[count++] = FilterInstruction{};  // RET

  FilterInstruction* fitted = static_cast<FilterInstruction*>(realloc(out, count * sizeof(FilterInstruction)));
  program.instructions = fitted != nullptr ? fitted : out;
  program.instruction_count = count;
  return true;
}
