// Test-side writer of LZ streams, built from the stream format alone: an MSB-first bit
// writer, canonical codes from code lengths, the table header with its code-length code,
// and a memory PackedIo. Tests pick every symbol themselves; nothing here chooses matches.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"

namespace lztest {

class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) PutBit((value >> i) & 1);
  }
  void PutBit(uint32_t bit) {
    if (bit_count_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= uint8_t(0x80 >> (bit_count_ % 8));
    bit_count_++;
  }
  void AlignToByte() { while (bit_count_ % 8 != 0) PutBit(0); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int bit_count_ = 0;
};

// "0110 1" -> bytes, spaces ignored, the last byte padded with zero bits.
inline std::vector<uint8_t> BitsFromString(const std::string& text) {
  BitWriter w;
  for (char c : text) if (c == '0' || c == '1') w.PutBit(c == '1');
  return w.bytes();
}

// Canonical code: symbols ordered by length, ties by value, codes counting up.
struct CanonicalCode {
  std::vector<uint32_t> code;
  std::vector<uint8_t> length;
};

inline CanonicalCode MakeCanonicalCode(const std::vector<uint8_t>& lengths) {
  CanonicalCode c;
  c.length = lengths;
  c.code.assign(lengths.size(), 0);
  uint32_t next = 0;
  for (int len = 1; len <= 15; len++) {
    for (size_t s = 0; s < lengths.size(); s++) {
      if (lengths[s] == len) c.code[s] = next++;
    }
    next <<= 1;
  }
  return c;
}

constexpr int kMain = 299, kDist = 60, kLow = 17, kRep = 28, kAll = 404;

// Lengths that give every symbol of every alphabet a code.
inline std::vector<uint8_t> EveryCodeLengths() {
  std::vector<uint8_t> l(kAll);
  std::fill(l.begin(), l.begin() + kMain, 9);
  std::fill(l.begin() + kMain, l.begin() + kMain + kDist, 6);
  std::fill(l.begin() + kMain + kDist, l.end(), 5);
  return l;
}

enum class LengthCoding { kPlain, kRuns };

class LzStreamWriter {
 public:
  BitWriter bits;

  // Table header of an LZ block. keep_old sets bit 14: the lengths are then sent as
  // differences to the previous ones. kRuns also uses the repeat and zero-run symbols.
  // The code-length code's own lengths travel as 4-bit values: 15 then 0 is a length of
  // 15, 15 then z is a run of z + 2 zero lengths. By default every symbol gets 5 bits.
  void Tables(const std::vector<uint8_t>& lengths, bool keep_old, LengthCoding coding = LengthCoding::kRuns,
              std::vector<uint8_t> cl = std::vector<uint8_t>(20, 5)) {
    bits.AlignToByte();
    bits.PutBit(0);
    bits.PutBit(keep_old);
    if (!keep_old) std::fill(stored_.begin(), stored_.end(), 0);
    for (int i = 0; i < 20;) {
      int zeros = 0;
      while (i + zeros < 20 && cl[i + zeros] == 0) zeros++;
      if (zeros >= 2) {
        int n = std::min(zeros, 17);
        bits.Put(15, 4); bits.Put(uint32_t(n - 2), 4); i += n; continue;
      }
      bits.Put(cl[i], 4);
      if (cl[i] == 15) bits.Put(0, 4);
      i++;
    }
    CanonicalCode clc = MakeCanonicalCode(cl);
    auto put_cl = [&](int sym) { PutCode(bits, clc, sym); };
    for (int i = 0; i < kAll;) {
      int run = 1;
      while (i + run < kAll && lengths[i + run] == lengths[i]) run++;
      if (coding == LengthCoding::kRuns && lengths[i] == 0 && run >= 11) {
        int n = std::min(run, 138);
        put_cl(19); bits.Put(n - 11, 7); i += n; continue;
      }
      if (coding == LengthCoding::kRuns && lengths[i] == 0 && run >= 3) {
        int n = std::min(run, 10);
        put_cl(18); bits.Put(n - 3, 3); i += n; continue;
      }
      if (coding == LengthCoding::kRuns && i > 0 && lengths[i] == lengths[i - 1] && run >= 3) {
        int n = std::min(run, 138);
        if (n >= 11) { put_cl(17); bits.Put(n - 11, 7); }
        else { put_cl(16); bits.Put(n - 3, 3); }
        i += n; continue;
      }
      put_cl((lengths[i] - stored_[i]) & 15);
      i++;
    }
    stored_.assign(lengths.begin(), lengths.end());
    main_ = MakeCanonicalCode(Slice(lengths, 0, kMain));
    dist_ = MakeCanonicalCode(Slice(lengths, kMain, kDist));
    low_ = MakeCanonicalCode(Slice(lengths, kMain + kDist, kLow));
    rep_ = MakeCanonicalCode(Slice(lengths, kMain + kDist + kLow, kRep));
  }

  void Main(int sym) { Put(main_, sym); }
  void Dist(int slot) { Put(dist_, slot); }
  void Low(int sym) { Put(low_, sym); }
  void Rep(int slot) { Put(rep_, slot); }
  void Literals(const std::string& text) { for (unsigned char c : text) Main(c); }
  // Symbol 256 and the two block-end bits (or one bit 1, then new tables follow).
  void EndOfEntry(bool next_needs_tables) { Main(256); bits.PutBit(0); bits.PutBit(next_needs_tables); }
  void EndOfBlockNewTables() { Main(256); bits.PutBit(1); }

  std::vector<uint8_t> Finish() { return bits.bytes(); }

 private:
  static std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, int start, int n) {
    return std::vector<uint8_t>(v.begin() + start, v.begin() + start + n);
  }
  static void PutCode(BitWriter& w, const CanonicalCode& c, int sym) {
    if (c.length.at(sym) == 0) {
      ADD_FAILURE() << "symbol " << sym << " has no code";
      return;
    }
    w.Put(c.code[sym], c.length[sym]);
  }
  void Put(const CanonicalCode& c, int sym) { PutCode(bits, c, sym); }

  std::vector<uint8_t> stored_ = std::vector<uint8_t>(kAll, 0);
  CanonicalCode main_, dist_, low_, rep_;
};

// Packed input from memory (optionally in small pieces, or failing), output to memory.
class MemoryIo : public PackedIo {
 public:
  std::vector<uint8_t> input;
  size_t read_pos = 0;
  int max_piece = 1 << 30;     // longest answer to one read
  bool fail_at_end = false;    // -1 instead of 0 once the input is used up
  std::vector<uint8_t> output;

  int ReadPacked(uint8_t* buffer, int count) override {
    size_t left = input.size() - read_pos;
    if (left == 0) return fail_at_end ? -1 : 0;
    int n = int(std::min<size_t>({size_t(count), left, size_t(max_piece)}));
    std::memcpy(buffer, input.data() + read_pos, size_t(n));
    read_pos += size_t(n);
    return n;
  }
  void WriteUnpacked(const uint8_t* buffer, size_t count) override {
    output.insert(output.end(), buffer, buffer + count);
  }
  void NextEntry(std::vector<uint8_t> data) { input = std::move(data); read_pos = 0; output.clear(); }
};

// One non-solid entry through a fresh decoder.
inline std::vector<uint8_t> DecodeOne(const std::vector<uint8_t>& stream, int64_t expected_size, int version = 29) {
  MemoryIo io;
  io.input = stream;
  LzDecoder decoder(&io);
  EXPECT_TRUE(decoder.AllocateWindow());
  decoder.SetExpectedSize(expected_size);
  decoder.DecodeEntry(version, false);
  return io.output;
}

inline std::string AsText(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

}  // namespace lztest
