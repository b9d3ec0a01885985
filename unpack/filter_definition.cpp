// Filter definitions: the flags byte, the definition's data and what it says (filter number,
// block start and length, registers, program code, extra global data). Every count read from
// the data is checked before use; a failed definition queues nothing.
#include <cstdlib>
#include <cstring>
#include <new>

#include "unpack/bit_reader.h"
#include "unpack/filter_bit_input.h"
#include "unpack/filter_stage.h"

namespace {

// Flags byte of a definition.
constexpr uint8_t kFlagNumberPresent = 0x80;
constexpr uint8_t kFlagStartPlus258 = 0x40;
constexpr uint8_t kFlagLengthPresent = 0x20;
constexpr uint8_t kFlagRegisterMask = 0x10;
constexpr uint8_t kFlagGlobalData = 0x08;
constexpr uint8_t kLengthCodeMask = 0x07;
constexpr uint32_t kLengthCodeOneByte = 7;   // length code 6: one more byte, plus 7
constexpr uint32_t kLengthCodeTwoBytes = 8;  // length code 7: two more bytes

// Only the first bytes of a definition are parsed; the rest is read and dropped.
constexpr uint32_t kMaxParsedDefinition = 32768;
// These are upper bounds for the code length and the extra global data, both read as filter
// numbers from the definition.
constexpr uint32_t kMaxFilterCodeLength = 0xFFFF;
constexpr uint32_t kMaxExtraGlobalData = 0xFFFF;
// This value is added to the start offset when kFlagStartPlus258 is set, so an offset of 5 becomes
// 263.
constexpr uint32_t kStartBonus = 258;
// Stored static data is copied into a run only when it is non-empty and below this size.
constexpr uint32_t kStaticDataCopyLimit = 0x2000;

// The bit stream of an LZ block: refilled before each byte; a failed refill ends the
// definition unless only its last byte is left.
class BitStreamSource final : public FilterByteSource {
 public:
  explicit BitStreamSource(BitReader& reader) : reader_(reader) {}
  int NextDefinitionByte(bool last) override {
    // The method returns -1 when fewer than 2 valid bytes remain and the refill fails, except for
    // the definition's last byte, which is still read.
    if (reader_.NearTop(2) && !reader_.RefillInput() && !last) return -1;
    return int(reader_.ReadBits(8));
  }

 private:
  BitReader& reader_;
};

}  // namespace

FilterStage::~FilterStage() {
  ClearFilters();
  free(definition_bytes_);
}

void FilterStage::ClearFilters() {
  // Both lists own their slots. Deleting them and resetting last_filter_ and the instruction total
  // returns the stage to its starting state.
  for (uint32_t i = 0; i < stored_.Count(); i++) delete stored_[i];
  for (uint32_t i = 0; i < pending_.Count(); i++) delete pending_[i];
  stored_.Clear();
  pending_.Clear();
  last_filter_ = 0;
  stored_instructions_ = 0;
}

bool FilterStage::ReadFilterDefinition(BitReader& reader, const LzWindow& out) {
  BitStreamSource source(reader);
  return ReadDefinition(source, out);
}

bool FilterStage::ReadDefinition(FilterByteSource& source, const LzWindow& out) {
  int flags = source.NextDefinitionByte(false);
  if (flags < 0) return false;
  // The low three bits hold the length minus one. Codes 0..5 give 1..6 bytes; code 6 means one
  // more byte plus 7 (extra 10 gives 17); code 7 means a two-byte big-endian length (0x01 0x00
  // gives 256).
  uint32_t length = (uint32_t(flags) & kLengthCodeMask) + 1;
  if (length == kLengthCodeOneByte) {
    int extra = source.NextDefinitionByte(false);
    if (extra < 0) return false;
    length = uint32_t(extra) + kLengthCodeOneByte;
  } else if (length == kLengthCodeTwoBytes) {
    int high = source.NextDefinitionByte(false);
    // The low byte is read only when the high byte arrived.
    int low = high < 0 ? -1 : source.NextDefinitionByte(false);
    if (low < 0) return false;
    length = uint32_t(high) << 8 | uint32_t(low);
  }
  // The parse buffer is allocated once and kept until the destructor.
  if (definition_bytes_ == nullptr) definition_bytes_ = static_cast<uint8_t*>(malloc(kMaxParsedDefinition));
  if (definition_bytes_ == nullptr) return false;
  // Every byte is consumed so the source stays in step with the stream, but only the first
  // kMaxParsedDefinition bytes are kept. The final byte is requested with last set.
  for (uint32_t i = 0; i < length; i++) {
    int byte = source.NextDefinitionByte(i + 1 == length);
    if (byte < 0) return false;
    if (i < kMaxParsedDefinition) definition_bytes_[i] = uint8_t(byte);
  }
  return AddFilter(uint8_t(flags), definition_bytes_, length < kMaxParsedDefinition ? length : kMaxParsedDefinition, out);
}

bool FilterStage::QueueRun(FilterSlot* run) {
  // Written runs leave holes; close them, keeping stream order, and reuse the first free entry.
  uint32_t live = 0;
  for (uint32_t i = 0; i < pending_.Count(); i++)
    if (pending_[i] != nullptr) pending_[live++] = pending_[i];
  for (uint32_t i = live; i < pending_.Count(); i++) pending_[i] = nullptr;
  // A freed entry is reused; the list grows only when every entry holds a run.
  if (live < pending_.Count()) {
    pending_[live] = run;
    return true;
  }
  return pending_.Push(run);
}

bool FilterStage::ReadStoredCode(FilterBitInput& in, FilterProgram& program) {
  uint32_t code_length = ReadFilterNumber(in);
  // A code length of 0 or above 0xFFFF fails the definition.
  if (code_length < 1 || code_length > kMaxFilterCodeLength) return false;
  uint8_t* code = static_cast<uint8_t*>(malloc(code_length));
  if (code == nullptr) return false;
  // Code bytes past the end of the definition arrive as zeros from FilterBitInput.
  for (uint32_t i = 0; i < code_length; i++) code[i] = uint8_t(in.Read(8));
  bool ok = PrepareProgram(code, code_length, program);
  free(code);
  // The subtraction form keeps the sum from overflowing. With 10 instructions left in the budget,
  // a program of 11 fails.
  if (ok && program.instruction_count > kMaxStoredInstructions - stored_instructions_) {
    // Too much code: the filter stays stored, but without instructions.
    free(program.instructions);
    program.instructions = nullptr;
    program.instruction_count = 0;
    ok = false;
  }
  if (ok) stored_instructions_ += program.instruction_count;
  return ok;
}

bool FilterStage::FillRunData(FilterSlot& run, const FilterProgram& code, uint8_t flags, FilterBitInput& in) {
  FilterProgram& program = run.program;
  // The run points at the stored program's instructions instead of copying them.
  program.instruction_source = code.instructions;
  program.instruction_count = code.instruction_count;
  uint32_t static_size = code.static_data.Size();
  if (static_size > 0 && static_size < kStaticDataCopyLimit && !program.static_data.Assign(code.static_data.Data(), static_size))
    return false;

  // The global data starts from what the stored filter's last run kept.
  if (!program.global_data.Assign(code.global_data.Data(), code.global_data.Size())) return false;
  // The global data is at least kFilterFixedGlobalSize bytes; larger kept data is retained whole.
  if (program.global_data.Size() < kFilterFixedGlobalSize && !program.global_data.Resize(kFilterFixedGlobalSize))
    return false;
  uint8_t* global = program.global_data.Data();
  // The fixed globals are the seven registers, the block length, output position 0 and the use
  // count, all little-endian. Everything from kGlobalKeepSize up to the fixed size is then zeroed.
  for (uint32_t i = 0; i < 7; i++) StoreLe32(global + kGlobalRegisters + 4 * i, program.initial_registers[i]);
  StoreLe32(global + kGlobalBlockLength, run.block_length);
  StoreLe32(global + kGlobalOutputPos, 0);
  StoreLe32(global + kGlobalUseCount, run.use_count);
  memset(global + kGlobalKeepSize, 0, kFilterFixedGlobalSize - kGlobalKeepSize);

  if (!(flags & kFlagGlobalData)) return true;
  uint32_t extra = ReadFilterNumber(in);
  // The extra data, at most 0xFFFF bytes, is written right after the fixed area.
  if (extra > kMaxExtraGlobalData) return false;
  if (program.global_data.Size() < kFilterFixedGlobalSize + extra &&
      !program.global_data.Resize(kFilterFixedGlobalSize + extra))
    return false;
  for (uint32_t i = 0; i < extra; i++) program.global_data.Data()[kFilterFixedGlobalSize + i] = uint8_t(in.Read(8));
  return true;
}

bool FilterStage::AddFilter(uint8_t flags, const uint8_t* data, uint32_t length, const LzWindow& out) {
  FilterBitInput in(data, length < kMaxParsedDefinition ? length : kMaxParsedDefinition);
  if (!machine_.EnsureMemory()) return false;

  // Without a number, the previous filter is reused. Number 0 clears every filter and starts a new
  // first one; any other n selects index n - 1.
  uint32_t number = last_filter_;
  if (flags & kFlagNumberPresent) {
    number = ReadFilterNumber(in);
    if (number == 0)
      ClearFilters();
    else
      number--;
  }
  // An index past the end is rejected, while an index equal to the count makes a new stored
  // filter.
  if (number > stored_.Count()) return false;
  const bool is_new = number == stored_.Count();
  if (is_new && stored_.Count() >= kMaxStoredFilters) return false;
  // Only live runs are counted, because QueueRun leaves null holes.
  uint32_t live_runs = 0;
  for (uint32_t i = 0; i < pending_.Count(); i++) live_runs += pending_[i] != nullptr;
  if (live_runs >= kMaxPendingRuns) return false;
  last_filter_ = number;

  FilterSlot* stored;
  if (is_new) {
    stored = new (std::nothrow) FilterSlot;
    if (stored == nullptr) return false;
    if (!stored_.Push(stored)) {
      delete stored;
      return false;
    }
  } else {
    stored = stored_[number];
    stored->use_count++;
  }

  FilterSlot* run = new (std::nothrow) FilterSlot;
  if (run == nullptr) return false;
  run->stored = stored;
  run->use_count = stored->use_count;

  uint32_t start_offset = ReadFilterNumber(in);
  if (flags & kFlagStartPlus258) start_offset += kStartBonus;
  // The block start is relative to the write position and wraps with kWindowMask.
  run->block_start = (out.write_pos + start_offset) & kWindowMask;
  run->block_length = (flags & kFlagLengthPresent) ? ReadFilterNumber(in) : stored->block_length;
  // next_window is true when flushed_pos differs from write_pos and lies within start_offset bytes
  // ahead of it, wrapped by kWindowMask.
  run->next_window =
      out.flushed_pos != out.write_pos && ((out.flushed_pos - out.write_pos) & kWindowMask) <= start_offset;
  // The length becomes the stored default for the next run of this filter that carries no length.
  stored->block_length = run->block_length;

  uint32_t* regs = run->program.initial_registers;
  // These defaults are set before the mask, which may override any of the seven registers.
  regs[3] = kFilterGlobalAddress;
  regs[4] = run->block_length;
  regs[5] = run->use_count;
  if (flags & kFlagRegisterMask) {
    // In the 7-bit mask, bit i selects register i for a new value.
    uint32_t mask = in.Read(7);
    for (uint32_t i = 0; i < 7; i++)
      if (mask & (1u << i)) regs[i] = ReadFilterNumber(in);
  }

  // Only a new filter carries code. On any failure the run is deleted, while the stored slot, new
  // or reused, stays in stored_.
  bool ok = (!is_new || ReadStoredCode(in, stored->program)) && FillRunData(*run, stored->program, flags, in);
  if (ok) ok = QueueRun(run);
  if (!ok) delete run;
  return ok;
}
