// Filter definition bytes (see filter_definition_writer.h).
#include "pack/filter_definition_writer.h"

#include <algorithm>

#include "pack/filter_number_writer.h"
#include "pack/filter_rip_relative_program.h"
#include "pack/filter_standard_programs.h"
#include "pack/filter_word_delta_program.h"

namespace pack {
namespace {

constexpr uint8_t kFlagNumber = 0x80;
constexpr uint8_t kFlagLength = 0x20;
constexpr uint8_t kFlagRegisters = 0x10;

// Registers a run sets beyond the decoder's defaults: reg[0] and reg[1] when used.
int ParameterCount(FilterKind kind) {
  switch (kind) {
    case FilterKind::kRgb:
      return 2;
    case FilterKind::kDelta:
    case FilterKind::kAudio:
    case FilterKind::kWordDelta:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

const std::vector<uint8_t>& ProgramCodeFor(FilterKind kind) {
  switch (kind) {
    case FilterKind::kWordDelta:
      return WordDeltaProgramCode();
    case FilterKind::kRipRelative:
      return RipRelativeProgramCode();
    default:
      return StandardProgramCode(kind);
  }
}

std::vector<uint8_t> FilterDefinitionWriter::Define(const FilterRun& run) {
  lz::BitWriter bits;
  uint8_t flags = 0;
  uint32_t number = static_cast<uint32_t>(std::find(stored_.begin(), stored_.end(), run.kind) - stored_.begin());
  if (!cleared_) {
    // Number 0: the decoder forgets every stored filter and defines filter 0 afresh.
    flags |= kFlagNumber;
    WriteFilterNumber(bits, 0);
    cleared_ = true;
    number = 0;
  } else if (number != last_filter_) {
    flags |= kFlagNumber;
    WriteFilterNumber(bits, number + 1);
  }
  const bool is_new = number == stored_.size();
  if (is_new) {
    stored_.push_back(run.kind);
    last_lengths_.push_back(0);
  }
  last_filter_ = number;

  WriteFilterNumber(bits, 0);  // the range starts right here
  if (is_new || last_lengths_[number] != run.length) {
    flags |= kFlagLength;
    WriteFilterNumber(bits, run.length);
  }
  last_lengths_[number] = run.length;

  const int parameters = ParameterCount(run.kind);
  if (parameters > 0) {
    flags |= kFlagRegisters;
    bits.Write(parameters == 2 ? 0b0000011 : 0b0000001, 7);  // bit i sets reg[i]
    WriteFilterNumber(bits, run.param0);
    if (parameters == 2) WriteFilterNumber(bits, run.param1);
  }

  if (is_new) {
    const std::vector<uint8_t>& code = ProgramCodeFor(run.kind);
    WriteFilterNumber(bits, static_cast<uint32_t>(code.size()));
    for (uint8_t byte : code) bits.Write(byte, 8);
  }

  const std::vector<uint8_t> body = bits.Finish();
  // At most a few hundred bytes (the longest standard code is 216), well inside the
  // 16-bit length form.
  const uint32_t n = static_cast<uint32_t>(body.size());
  std::vector<uint8_t> definition;
  if (n <= 6) {
    definition.push_back(static_cast<uint8_t>(flags | (n - 1)));
  } else if (n <= 7 + 255) {
    definition.push_back(static_cast<uint8_t>(flags | 6));
    definition.push_back(static_cast<uint8_t>(n - 7));
  } else {
    definition.push_back(static_cast<uint8_t>(flags | 7));
    definition.push_back(static_cast<uint8_t>(n >> 8));
    definition.push_back(static_cast<uint8_t>(n));
  }
  definition.insert(definition.end(), body.begin(), body.end());
  return definition;
}

}  // namespace pack
