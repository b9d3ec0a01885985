// RIP-relative program, assembled by hand. Registers: r1 position i, r2 i + 7, r0 the
// byte tested and then the displacement's entry offset, r4 block length, r6 the block's
// entry offset. In place: the output position and size stay as the run set them.
#include "pack/filter_rip_relative_program.h"

#include "pack/filter_program_assembler.h"

namespace pack {

const std::vector<uint8_t>& RipRelativeProgramCode() {
  static const std::vector<uint8_t> code = [] {
    using A = ProgramAssembler;
    constexpr uint32_t kLoop = 1, kModRm = 14, kNext = 24, kEnd = 26;
    A a;
    a.Emit(A::kMov, false, {Reg(1), Imm(0)});          // 0: i = 0
    a.Emit(A::kMov, false, {Reg(2), Reg(1)});          // 1: loop
    a.Emit(A::kAdd, false, {Reg(2), Imm(7)});          // 2
    a.Emit(A::kCmp, false, {Reg(2), Reg(4)});          // 3
    a.Emit(A::kJa, false, {Target(kEnd)});             // 4: i + 7 > length: done
    a.Emit(A::kMovzx, false, {Reg(0), Mem(1)});        // 5: REX prefix 48 or 4C
    a.Emit(A::kAnd, false, {Reg(0), Imm(0xFB)});       // 6
    a.Emit(A::kCmp, false, {Reg(0), Imm(0x48)});       // 7
    a.Emit(A::kJnz, false, {Target(kNext)});           // 8
    a.Emit(A::kMovzx, false, {Reg(0), Mem(1, 1)});     // 9: opcode 8B or 8D
    a.Emit(A::kCmp, false, {Reg(0), Imm(0x8B)});       // 10
    a.Emit(A::kJz, false, {Target(kModRm)});           // 11
    a.Emit(A::kCmp, false, {Reg(0), Imm(0x8D)});       // 12
    a.Emit(A::kJnz, false, {Target(kNext)});           // 13
    a.Emit(A::kMovzx, false, {Reg(0), Mem(1, 2)});     // 14 = kModRm: mod 00, r/m 101
    a.Emit(A::kAnd, false, {Reg(0), Imm(0xC7)});       // 15
    a.Emit(A::kCmp, false, {Reg(0), Imm(0x05)});       // 16
    a.Emit(A::kJnz, false, {Target(kNext)});           // 17
    a.Emit(A::kMov, false, {Reg(0), Reg(1)});          // 18
    a.Emit(A::kAdd, false, {Reg(0), Reg(6)});          // 19
    a.Emit(A::kAdd, false, {Reg(0), Imm(3)});          // 20: the displacement's offset
    a.Emit(A::kSub, false, {Mem(1, 3), Reg(0)});       // 21: back to relative
    a.Emit(A::kAdd, false, {Reg(1), Imm(7)});          // 22
    a.Emit(A::kJmp, false, {Target(kLoop)});           // 23
    a.Emit(A::kInc, false, {Reg(1)});                  // 24 = kNext
    a.Emit(A::kJmp, false, {Target(kLoop)});           // 25
    a.Emit(A::kRet);                                   // 26 = kEnd
    return a.Finish();
  }();
  return code;
}

}  // namespace pack
