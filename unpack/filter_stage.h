// Filter definitions and filtered output of the LZ decoder: stored filter programs by
// number, runs queued on window ranges in stream order, and the part of the window flush
// that writes those ranges through the filter machine. Definitions are hostile input; their
// numbers, lengths and counts are checked here before anything is allocated or queued.
#pragma once
#include <cstdint>

#include "unpack/filter_list.h"
#include "unpack/filter_machine.h"
#include "unpack/filter_program.h"
#include "unpack/lz_window.h"

class BitReader;
class FilterBitInput;

// A stored filter or a pending run; the fields mean slightly different things for each.
struct FilterSlot {
  // Pending run: window position of the filtered range.
  uint32_t block_start = 0;
  // Pending run: length of its range. Stored filter: the length of its last use, which a
  // definition without a length reuses.
  uint32_t block_length = 0;
  // Uses of the stored filter after its first definition; a run copies it.
  uint32_t use_count = 0;
  // The run's range begins in the part of the window reached only after the next wrap, so
  // it waits one flush.
  bool next_window = false;
  // Pending run: the stored filter it runs. It takes the global data the run keeps.
  FilterSlot* stored = nullptr;
  // Stored filter: the prepared code and the global data kept by its last run. Pending run:
  // registers, global and static data, running the stored filter's instructions.
  FilterProgram program;
};

// Where a definition's bytes come from: the LZ bit stream or PPM symbols.
class FilterByteSource {
 public:
  // The next byte, or -1 when the definition cannot go on. last marks the definition's last
  // data byte.
  virtual int NextDefinitionByte(bool last) = 0;

 protected:
  ~FilterByteSource() = default;
};

class FilterStage {
 public:
  // Hostile streams may define filters without end; beyond these counts a definition fails
  // (and the entry ends), which keeps the memory held by filters bounded.
  static constexpr uint32_t kMaxStoredFilters = 1024;
  static constexpr uint32_t kMaxPendingRuns = 1024;
  // Decoded instructions of all stored filters together (28 MB): a 32 KB code can decode to
  // 65,000 instructions, so the filter count alone would allow gigabytes.
  static constexpr uint32_t kMaxStoredInstructions = 1u << 20;

  explicit FilterStage(int32_t step_budget = FilterMachine::kStepBudget) : machine_(step_budget) {}
  ~FilterStage();
  FilterStage(const FilterStage&) = delete;
  FilterStage& operator=(const FilterStage&) = delete;

  // Symbol 257 of an LZ block: reads a definition from the bit stream and queues its run.
  // False ends the entry.
  bool ReadFilterDefinition(BitReader& reader, const LzWindow& out);
  // A definition from any byte source (flags byte, length, data).
  bool ReadDefinition(FilterByteSource& source, const LzWindow& out);
  // Parses a definition's data for flags byte flags and queues its run.
  bool AddFilter(uint8_t flags, const uint8_t* data, uint32_t length, const LzWindow& out);
  // Frees every stored filter and pending run.
  void ClearFilters();

  // Writes the window from flushed_pos on, running every pending run whose range is complete
  // (plain bytes before each range go out first) and advancing flushed_pos. False when a run's
  // range is not complete yet: flushed_pos then stays at its start and nothing after it is
  // written. True when every reached range was written; the plain rest is then the caller's.
  bool WriteReadyRuns(LzWindow& out);

  FilterMachine& Machine() { return machine_; }

 private:
  // A new filter's code from the definition, prepared into program.
  bool ReadStoredCode(FilterBitInput& in, FilterProgram& program);
  // The run's instructions, static data and global data (fixed part and extra bytes).
  static bool FillRunData(FilterSlot& run, const FilterProgram& code, uint8_t flags, FilterBitInput& in);
  bool QueueRun(FilterSlot* run);
  void RunAndKeep(FilterSlot* run, int64_t written_size);
  void DropPending(uint32_t index);

  FilterList stored_;
  FilterList pending_;  // entries may be null (runs already written)
  uint32_t last_filter_ = 0;
  uint32_t stored_instructions_ = 0;  // sum of the stored filters' instruction counts
  FilterMachine machine_;
  uint8_t* definition_bytes_ = nullptr;  // scratch for one definition's data
};
