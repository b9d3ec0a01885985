// The instruction interpreter of the filter machine. Instructions come from hostile code:
// memory operands are masked into memory at every use, 32-bit accesses at the last addresses
// land in the spare bytes, and every control transfer spends the step budget.
#include <cstring>

#include "unpack/filter_machine.h"

namespace {

constexpr uint32_t kCarry = FilterMachine::kFlagCarry;
constexpr uint32_t kZero = FilterMachine::kFlagZero;
constexpr uint32_t kSign = FilterMachine::kFlagSign;

// Returns kZero alone for a zero result; otherwise it copies bit 31 of the result, because kSign
// is that bit. Carry is always cleared, so 0x80000001 gives kSign only.
uint32_t ZeroOrSign(uint32_t result) { return result == 0 ? kZero : (result & kSign); }

// Flags of a subtraction (CMP, SUB, SBB): borrow shows as a result above the minuend.
uint32_t SubtractFlags(uint32_t result, uint32_t minuend, bool borrow_in) {
  // A zero result reports kZero only, and carry and sign are left clear.
  if (result == 0) return kZero;
  // A wrapped subtraction ends above its minuend: 5 - 7 gives 0xFFFFFFFE > 5, so carry is set.
  // With a borrow in, subtracting 0xFFFFFFFF + 1 gives back the minuend itself, which also counts
  // as a borrow.
  bool borrow = result > minuend || (borrow_in && result == minuend);
  return (borrow ? kCarry : 0) | (result & kSign);
}

uint32_t AddFlags(uint32_t result, uint32_t addend, bool carry_in) {
  if (result == 0) return kZero;
  // A carry ends below the first addend: 0xFFFFFFF0 + 0x20 gives 0x10. With a carry in, adding
  // 0xFFFFFFFF + 1 returns exactly the addend.
  bool carry = result < addend || (carry_in && result == addend);
  return (carry ? kCarry : 0) | (result & kSign);
}

}  // namespace

// Gives a byte pointer for any operand kind. An immediate or absent operand points at its own
// value field, so a store to it changes that field inside the code array.
uint8_t* FilterMachine::Place(FilterOperand& op) {
  switch (op.kind) {
    case kOperandRegister:
      return reinterpret_cast<uint8_t*>(&reg[op.value & 7]);
    case kOperandMemory:
      // The base plus the optional register is wrapped by the mask: base 0x40002 reaches byte 2. A
      // 32-bit access at 0x3FFFF runs into the spare bytes.
      return memory_ + (((op.indexed ? reg[op.value & 7] : 0) + op.base) & kFilterMemoryMask);
    case kOperandImmediate:
    case kOperandNone:
      break;
  }
  return reinterpret_cast<uint8_t*>(&op.value);
}

bool FilterMachine::Interpret(FilterInstruction* code, uint32_t count) {
  int32_t budget = step_budget_;
  uint32_t ip = 0;
  // Stack addresses are masked as well, so a stack pointer that wraps below zero lands near the
  // top of memory.
  auto stack = [this](uint32_t address) { return memory_ + (address & kFilterMemoryMask); };

  while (ip < count) {
    FilterInstruction& ins = code[ip];
    uint8_t* p1 = Place(ins.op1);
    uint8_t* p2 = Place(ins.op2);
    const bool byte_mode = ins.byte_mode;
    // In byte mode only the addressed byte is read or written; for a register that is its
    // low-order byte.
    auto get = [byte_mode](const uint8_t* p) -> uint32_t { return byte_mode ? *p : LoadLe32(p); };
    auto set = [byte_mode](uint8_t* p, uint32_t v) {
      if (byte_mode)
        *p = uint8_t(v);
      else
        StoreLe32(p, v);
    };
    bool jump = false;
    uint32_t target = 0;
    // The target is always read as a 32-bit instruction index from op1, whatever the byte mode.
    auto jump_if = [&](bool condition) {
      jump = condition;
      target = LoadLe32(p1);
    };

    switch (ins.opcode) {
      case kOpMov:
        set(p1, get(p2));
        break;
      case kOpCmp: {
        uint32_t v1 = get(p1);
        // The subtraction runs in 32 bits even in byte mode: bytes 1 - 2 give 0xFFFFFFFF, which
        // sets both sign and carry.
        flags = SubtractFlags(v1 - get(p2), v1, false);
        break;
      }
      case kOpAdd: {
        uint32_t v1 = get(p1);
        uint32_t r = v1 + get(p2);
        flags = AddFlags(r, v1, false);
        set(p1, r);
        break;
      }
      case kOpSub: {
        uint32_t v1 = get(p1);
        uint32_t r = v1 - get(p2);
        flags = SubtractFlags(r, v1, false);
        set(p1, r);
        break;
      }
      case kOpJz: jump_if(flags & kZero); break;
      case kOpJnz: jump_if(!(flags & kZero)); break;
      case kOpInc: {
        uint32_t r = get(p1) + 1;
        flags = ZeroOrSign(r);
        set(p1, r);
        break;
      }
      case kOpDec: {
        uint32_t r = get(p1) - 1;
        flags = ZeroOrSign(r);
        set(p1, r);
        break;
      }
      case kOpJmp: jump_if(true); break;
      case kOpXor: {
        uint32_t r = get(p1) ^ get(p2);
        flags = ZeroOrSign(r);
        set(p1, r);
        break;
      }
      case kOpAnd: {
        uint32_t r = get(p1) & get(p2);
        flags = ZeroOrSign(r);
        set(p1, r);
        break;
      }
      case kOpOr: {
        uint32_t r = get(p1) | get(p2);
        flags = ZeroOrSign(r);
        set(p1, r);
        break;
      }
      case kOpTest: flags = ZeroOrSign(get(p1) & get(p2)); break;
      case kOpJs: jump_if(flags & kSign); break;
      case kOpJns: jump_if(!(flags & kSign)); break;
      case kOpJb: jump_if(flags & kCarry); break;
      case kOpJbe: jump_if(flags & (kCarry | kZero)); break;
      case kOpJa: jump_if(!(flags & (kCarry | kZero))); break;
      case kOpJae: jump_if(!(flags & kCarry)); break;
      case kOpPush:
        reg[7] -= 4;
        StoreLe32(stack(reg[7]), LoadLe32(p1));
        break;
      case kOpPop:
        StoreLe32(p1, LoadLe32(stack(reg[7])));
        reg[7] += 4;
        break;
      case kOpCall:
        reg[7] -= 4;
        // The pushed return address is the index of the next instruction, and kOpRet pops it as
        // the jump target.
        StoreLe32(stack(reg[7]), ip + 1);
        jump_if(true);
        break;
      case kOpRet:
        // A return with nothing pushed (sp at or above the stack top) ends the run successfully.
        if (reg[7] >= kFilterStackTop) return true;
        jump = true;
        target = LoadLe32(stack(reg[7]));
        reg[7] += 4;
        break;
      case kOpNot: set(p1, ~get(p1)); break;
      case kOpShl: {
        uint32_t v1 = get(p1), v2 = get(p2);
        uint32_t r = v1 << (v2 & 31);
        // Carry is the last bit shifted out, bit 31 of v1 << (count - 1). A count of 0 wraps to 31
        // and so tests bit 0.
        flags = ZeroOrSign(r) | (((v1 << ((v2 - 1) & 31)) & 0x80000000u) ? kCarry : 0);
        set(p1, r);
        break;
      }
      case kOpShr: {
        uint32_t v1 = get(p1), v2 = get(p2);
        uint32_t r = v1 >> (v2 & 31);
        // Carry is bit (count - 1) of v1, because kCarry is bit 0: 6 >> 2 tests bit 1 of 6, which
        // is set.
        flags = ZeroOrSign(r) | ((v1 >> ((v2 - 1) & 31)) & kCarry);
        set(p1, r);
        break;
      }
      case kOpSar: {
        uint32_t v1 = get(p1), v2 = get(p2);
        uint32_t r = uint32_t(int32_t(v1) >> (v2 & 31));
        flags = ZeroOrSign(r) | ((v1 >> ((v2 - 1) & 31)) & kCarry);
        set(p1, r);
        break;
      }
      case kOpNeg: {
        uint32_t r = 0u - get(p1);
        // Carry is set for every nonzero operand.
        flags = r == 0 ? kZero : (kCarry | (r & kSign));
        set(p1, r);
        break;
      }
      case kOpPusha:
        // Stores reg[0] at sp - 4 down to reg[7], the old sp, at sp - 32.
        for (uint32_t i = 0; i < 8; i++) StoreLe32(stack(reg[7] - 4 * (i + 1)), reg[i]);
        reg[7] -= 32;
        break;
      case kOpPopa: {
        uint32_t sp = reg[7];
        // Reads reg[7] first from the new sp, where kOpPusha saved the old sp. The stack pointer
        // is therefore restored by that load, not by adding 32.
        for (uint32_t i = 0; i < 8; i++) reg[7 - i] = LoadLe32(stack(sp + 4 * i));
        break;
      }
      case kOpPushf:
        reg[7] -= 4;
        StoreLe32(stack(reg[7]), flags);
        break;
      case kOpPopf:
        flags = LoadLe32(stack(reg[7]));
        reg[7] += 4;
        break;
      // Always reads a single byte of op2 and stores 32 bits, whatever the byte mode.
      case kOpMovzx: StoreLe32(p1, *p2); break;
      case kOpMovsx: StoreLe32(p1, uint32_t(int32_t(int8_t(*p2)))); break;
      case kOpXchg: {
        uint32_t v1 = get(p1);
        set(p1, get(p2));
        set(p2, v1);
        break;
      }
      case kOpMul: set(p1, get(p1) * get(p2)); break;
      case kOpDiv: {
        uint32_t divisor = get(p2);
        // A zero divisor leaves the destination unchanged; the flags are untouched in either case.
        if (divisor != 0) set(p1, get(p1) / divisor);
        break;
      }
      case kOpAdc: {
        uint32_t v1 = get(p1);
        bool carry = flags & kCarry;
        uint32_t r = v1 + get(p2) + (carry ? 1 : 0);
        flags = AddFlags(r, v1, carry);
        set(p1, r);
        break;
      }
      case kOpSbb: {
        uint32_t v1 = get(p1);
        bool borrow = flags & kCarry;
        uint32_t r = v1 - get(p2) - (borrow ? 1 : 0);
        flags = SubtractFlags(r, v1, borrow);
        set(p1, r);
        break;
      }
      case kOpPrint: break;
      case kOpNative: RunNative(LoadLe32(p1)); break;
    }

    if (!jump) {
      ip++;
      budget--;  // straight-line code cannot loop, so the budget is checked at transfers only
      continue;
    }
    // A target at or past count ends the run as a success.
    if (target >= count) return true;
    // Each transfer costs one more step. The budget can go negative during straight-line code, and
    // the run fails at the next transfer.
    if (--budget <= 0) return false;
    ip = target;
  }
  return true;
}
