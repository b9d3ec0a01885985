// Word-delta program, assembled by hand. Registers: r0 stride, r4 block length (set by
// the decoder), r1 position i, r2 i + 2, r3 i - stride, r5 the word being rebuilt. The
// block is rebuilt in place, so the output position and size stay as the run set them.
#include "pack/filter_word_delta_program.h"

#include "pack/filter_program_assembler.h"

namespace pack {

const std::vector<uint8_t>& WordDeltaProgramCode() {
  static const std::vector<uint8_t> code = [] {
    using A = ProgramAssembler;
    constexpr uint32_t kLoop = 1;
    constexpr uint32_t kEnd = 14;
    A a;
    a.Emit(A::kMov, false, {Reg(1), Reg(0)});        // 0: i = stride
    a.Emit(A::kMov, false, {Reg(2), Reg(1)});        // 1: loop
    a.Emit(A::kAdd, false, {Reg(2), Imm(2)});        // 2
    a.Emit(A::kCmp, false, {Reg(2), Reg(4)});        // 3
    a.Emit(A::kJa, false, {Target(kEnd)});           // 4: i + 2 > length: done
    a.Emit(A::kMov, false, {Reg(5), Mem(1)});        // 5: 32 bits at i
    a.Emit(A::kMov, false, {Reg(3), Reg(1)});        // 6
    a.Emit(A::kSub, false, {Reg(3), Reg(0)});        // 7
    a.Emit(A::kAdd, false, {Reg(5), Mem(3)});        // 8: low 16 bits are the word's sum
    a.Emit(A::kMov, true, {Mem(1), Reg(5)});         // 9: store only the two low bytes
    a.Emit(A::kShr, false, {Reg(5), Imm(8)});        // 10
    a.Emit(A::kMov, true, {Mem(1, 1), Reg(5)});      // 11
    a.Emit(A::kAdd, false, {Reg(1), Imm(2)});        // 12
    a.Emit(A::kJmp, false, {Target(kLoop)});         // 13
    a.Emit(A::kRet);                                 // 14 = kEnd
    return a.Finish();
  }();
  return code;
}

}  // namespace pack
