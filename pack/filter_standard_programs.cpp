// Standard filter code, forged once per process. CRC-32 is affine over GF(2) in the bits
// of its input, and so is the check byte, so the effect of flipping each free bit is
// measured and a small elimination picks the flips that reach the wanted values.
#include "pack/filter_standard_programs.h"

#include <array>
#include <cstdlib>

#include "format/standard_filters.h"
#include "unpack/crc32.h"

namespace pack {
namespace {

// The kinds that run as standard filters; their code length and CRC come from the table
// the decoder recognises them by.
struct StandardRow {
  FilterKind kind;
  NativeFilter number;
};

constexpr StandardRow kStandardRows[] = {
    {FilterKind::kE8, kNativeE8},   {FilterKind::kE8E9, kNativeE8E9}, {FilterKind::kItanium, kNativeItanium},
    {FilterKind::kRgb, kNativeRgb}, {FilterKind::kAudio, kNativeAudio}, {FilterKind::kDelta, kNativeDelta},
};

const StandardFilter& StandardFilterOf(NativeFilter number) {
  for (const StandardFilter& filter : kStandardFilters)
    if (filter.number == number) return filter;
  std::abort();  // every row above names a filter of the table
}

// Free bits: the last six bytes. 48 unknowns for 40 conditions leave room for a rank
// shortfall of the CRC over any particular span.
constexpr size_t kFreeBytes = 6;
constexpr int kConditionBits = 40;  // 32 CRC bits and 8 check-byte bits

uint8_t XorOfRest(const std::vector<uint8_t>& code) {
  uint8_t x = 0;
  for (size_t i = 1; i < code.size(); ++i) x ^= code[i];
  return x;
}

// The 40 condition bits: CRC difference from the target, and check byte mismatch.
uint64_t Conditions(const std::vector<uint8_t>& code, uint32_t crc) {
  const uint32_t crc_gap = Crc32Of(code.data(), code.size()) ^ crc;
  const uint8_t check_gap = static_cast<uint8_t>(code[0] ^ XorOfRest(code));
  return uint64_t{crc_gap} | (uint64_t{check_gap} << 32);
}

// XOR basis over condition vectors, each remembering which free bits build it.
class Basis {
 public:
  void Insert(uint64_t vector, uint64_t combination) {
    Reduce(vector, combination);
    if (vector == 0) return;
    const int pivot = 63 - __builtin_clzll(vector);
    rows_[pivot] = {vector, combination, true};
  }
  // The free-bit combination whose conditions equal target, if any.
  std::optional<uint64_t> Solve(uint64_t target) const {
    uint64_t combination = 0;
    Reduce(target, combination);
    if (target != 0) return std::nullopt;
    return combination;
  }

 private:
  struct Row {
    uint64_t vector = 0;
    uint64_t combination = 0;
    bool used = false;
  };
  void Reduce(uint64_t& vector, uint64_t& combination) const {
    for (int bit = kConditionBits - 1; bit >= 0; --bit) {
      if (((vector >> bit) & 1) && rows_[bit].used) {
        vector ^= rows_[bit].vector;
        combination ^= rows_[bit].combination;
      }
    }
  }
  std::array<Row, kConditionBits> rows_{};
};

}  // namespace

std::optional<std::vector<uint8_t>> ForgeProgramCode(std::vector<uint8_t> body, uint32_t crc) {
  if (body.size() < kFreeBytes + 1) return std::nullopt;
  const size_t first_free = body.size() - kFreeBytes;
  for (size_t i = first_free; i < body.size(); ++i) body[i] = 0;
  const uint64_t base = Conditions(body, crc);
  // The byte 0 bits enter the basis too: they move only the check condition, which
  // frees the 48 tail bits to serve the CRC.
  Basis basis;
  for (int bit = 0; bit < 8; ++bit) {
    body[0] ^= static_cast<uint8_t>(1u << bit);
    basis.Insert(Conditions(body, crc) ^ base, uint64_t{1} << (kFreeBytes * 8 + bit));
    body[0] ^= static_cast<uint8_t>(1u << bit);
  }
  for (size_t bit = 0; bit < kFreeBytes * 8; ++bit) {
    uint8_t& byte = body[first_free + bit / 8];
    byte ^= static_cast<uint8_t>(1u << (bit % 8));
    basis.Insert(Conditions(body, crc) ^ base, uint64_t{1} << bit);
    byte ^= static_cast<uint8_t>(1u << (bit % 8));
  }
  const std::optional<uint64_t> flips = basis.Solve(base);
  if (!flips) return std::nullopt;
  for (size_t bit = 0; bit < kFreeBytes * 8; ++bit) {
    if ((*flips >> bit) & 1) body[first_free + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
  }
  for (int bit = 0; bit < 8; ++bit) {
    if ((*flips >> (kFreeBytes * 8 + bit)) & 1) body[0] ^= static_cast<uint8_t>(1u << bit);
  }
  return body;
}

const std::vector<uint8_t>& StandardProgramCode(FilterKind kind) {
  static const std::array<std::vector<uint8_t>, kFilterKindCount> codes = [] {
    std::array<std::vector<uint8_t>, kFilterKindCount> forged;
    for (const StandardRow& row : kStandardRows) {
      // The body past the check byte is zero bits: the static-data flag stays clear.
      // Every row is long enough for the free bytes, and the tests forge each one.
      const StandardFilter& filter = StandardFilterOf(row.number);
      std::optional<std::vector<uint8_t>> code =
          ForgeProgramCode(std::vector<uint8_t>(filter.code_length), filter.crc);
      if (!code) std::abort();
      forged[static_cast<size_t>(row.kind)] = std::move(*code);
    }
    return forged;
  }();
  return codes[static_cast<size_t>(kind)];
}

}  // namespace pack
