// Test-side writers of filter code and filter definitions, built from the stream format
// alone: an MSB-first bit writer, the variable-length numbers, an assembler for the
// instruction encoding, codes forged to a chosen CRC-32, and definition data.
#pragma once
#include <cstdint>
#include <vector>

#include "unpack/crc32.h"
#include "unpack/filter_program.h"

namespace filtertest {

class Bits {
 public:
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) PutBit((value >> i) & 1);
  }
  void PutBit(uint32_t bit) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= uint8_t(0x80 >> (count_ % 8));
    count_++;
  }
  // The shortest form of a filter number.
  void Number(uint32_t v) {
    if (v < 16) {
      Put(0, 2);
      Put(v, 4);
    } else if (v < 256) {
      Put(1, 2);
      Put(v, 8);
    } else if (v >= 0xFFFFFF00u) {
      Put(1, 2);
      Put(0, 4);
      Put(v & 0xFF, 8);
    } else if (v < 0x10000) {
      Put(2, 2);
      Put(v, 16);
    } else {
      Put(3, 2);
      Put(v >> 16, 16);
      Put(v & 0xFFFF, 16);
    }
  }
  void Byte(uint8_t b) { Put(b, 8); }
  int BitCount() const { return count_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int count_ = 0;
};

struct Opd {
  enum Kind { kReg, kImm, kMem, kMemDisp, kMemAbs, kNone } kind = kNone;
  uint32_t value = 0;
  uint32_t base = 0;
};
inline Opd R(uint32_t r) { return {Opd::kReg, r, 0}; }
inline Opd I(uint32_t v) { return {Opd::kImm, v, 0}; }
inline Opd M(uint32_t r) { return {Opd::kMem, r, 0}; }
inline Opd MD(uint32_t r, uint32_t disp) { return {Opd::kMemDisp, r, disp}; }
inline Opd MA(uint32_t address) { return {Opd::kMemAbs, 0, address}; }
// A jump or call target given as an absolute instruction index (coded as index + 256).
inline Opd T(uint32_t index) { return {Opd::kImm, index + 256, 0}; }

inline bool HasByteMode(FilterOpcode op) {
  switch (op) {
    case kOpMov: case kOpCmp: case kOpAdd: case kOpSub: case kOpInc: case kOpDec: case kOpXor:
    case kOpAnd: case kOpOr: case kOpTest: case kOpNot: case kOpShl: case kOpShr: case kOpSar:
    case kOpNeg: case kOpXchg: case kOpMul: case kOpDiv: case kOpAdc: case kOpSbb:
      return true;
    default:
      return false;
  }
}

// Instructions in the stream's encoding, after the check byte and the static-data flag.
class Assembler {
 public:
  explicit Assembler(std::vector<uint8_t> static_data = {}) {
    if (static_data.empty()) {
      bits_.PutBit(0);
    } else {
      bits_.PutBit(1);
      bits_.Number(uint32_t(static_data.size() - 1));
      for (uint8_t b : static_data) bits_.Byte(b);
    }
  }
  Assembler& Op(FilterOpcode op, Opd a = {}, Opd b = {}, bool byte_mode = false) {
    if (op < 8) {
      bits_.Put(op, 4);
    } else {
      bits_.Put(op + 24, 6);
    }
    if (HasByteMode(op)) bits_.PutBit(byte_mode);
    if (a.kind != Opd::kNone) Operand(a, byte_mode);
    if (b.kind != Opd::kNone) Operand(b, byte_mode);
    return *this;
  }
  Assembler& Byte(FilterOpcode op, Opd a = {}, Opd b = {}) { return Op(op, a, b, true); }
  int BitCount() const { return bits_.BitCount(); }

  // Check byte first. Padding bits of the last byte decode as further instructions (zero
  // bits are MOV #0, #0 and harmless); RET is appended by preparation.
  std::vector<uint8_t> Code() const {
    std::vector<uint8_t> code(1, 0);
    for (uint8_t b : bits_.bytes()) {
      code.push_back(b);
      code[0] ^= b;
    }
    return code;
  }

 private:
  void Operand(const Opd& o, bool byte_mode) {
    switch (o.kind) {
      case Opd::kReg: bits_.Put(8 | o.value, 4); break;
      case Opd::kImm:
        bits_.Put(0, 2);
        if (byte_mode) bits_.Put(o.value & 0xFF, 8); else bits_.Number(o.value);
        break;
      case Opd::kMem: bits_.Put(2, 3); bits_.Put(o.value, 3); break;
      case Opd::kMemDisp: bits_.Put(6, 4); bits_.Put(o.value, 3); bits_.Number(o.base); break;
      case Opd::kMemAbs: bits_.Put(7, 4); bits_.Number(o.base); break;
      case Opd::kNone: break;
    }
  }
  Bits bits_;
};

// Four bytes that, appended to prefix, make the CRC-32 of the whole equal target. The
// register step is invertible because the table's top bytes are all different.
inline std::vector<uint8_t> ForgeCrcTail(const std::vector<uint8_t>& prefix, uint32_t target) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int k = 0; k < 8; k++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[i] = c;
  }
  uint32_t want = ~target;
  for (int step = 0; step < 4; step++) {
    uint32_t index = 0;
    while ((table[index] >> 24) != (want >> 24)) index++;
    want = ((want ^ table[index]) << 8) | index;
  }
  uint32_t tail = want ^ Crc32(0xFFFFFFFFu, prefix.data(), prefix.size());
  return {uint8_t(tail), uint8_t(tail >> 8), uint8_t(tail >> 16), uint8_t(tail >> 24)};
}

// A code of the given length and CRC with a valid check byte whose instructions are
// anything but the standard filter's: recognition must rest on length and CRC alone.
inline std::vector<uint8_t> ForgeStandardCode(uint32_t length, uint32_t crc, uint8_t filler = 0x5A) {
  for (uint32_t attempt = 0; attempt < 65536; attempt++) {
    std::vector<uint8_t> code(length - 4, filler);
    code[0] = uint8_t(attempt);
    code[1] = uint8_t(attempt >> 8);
    std::vector<uint8_t> tail = ForgeCrcTail(code, crc);
    code.insert(code.end(), tail.begin(), tail.end());
    uint8_t sum = 0;
    for (uint32_t i = 1; i < length; i++) sum ^= code[i];
    if (sum == code[0]) return code;
  }
  return {};
}

// Definition data (everything after the flags byte) for AddFilter.
struct Definition {
  uint8_t flags = 0;
  uint32_t number = 0;          // with flag 0x80; 0 clears, n + 1 is filter n
  uint32_t start = 0;           // block start offset from write_pos (before the 0x40 bonus)
  uint32_t length = 0;          // with flag 0x20
  uint8_t register_mask = 0;    // with flag 0x10: bit i sets reg[i]
  uint32_t registers[7] = {};
  std::vector<uint8_t> code;    // for a new filter
  std::vector<uint8_t> global;  // with flag 0x08

  std::vector<uint8_t> Data(bool is_new) const {
    Bits b;
    if (flags & 0x80) b.Number(number);
    b.Number(start);
    if (flags & 0x20) b.Number(length);
    if (flags & 0x10) {
      b.Put(register_mask, 7);
      for (int i = 0; i < 7; i++)
        if (register_mask & (1 << i)) b.Number(registers[i]);
    }
    if (is_new) {
      b.Number(uint32_t(code.size()));
      for (uint8_t c : code) b.Byte(c);
    }
    if (flags & 0x08) {
      b.Number(uint32_t(global.size()));
      for (uint8_t g : global) b.Byte(g);
    }
    return b.bytes();
  }
};

}  // namespace filtertest
