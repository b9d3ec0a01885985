// Filtered output: pending runs whose window range is complete are copied into the filter
// machine, run (alone or as a chain on one range) and written through the same clipped write
// as plain data, so filtered output never takes an entry past its expected size either.
#include "unpack/filter_stage.h"
#include "unpack/lz_window_flush.h"

void FilterStage::DropPending(uint32_t index) {
  delete pending_[index];
  pending_[index] = nullptr;
}

void FilterStage::RunAndKeep(FilterSlot* run, int64_t written_size) {
  FilterProgram& program = run->program;
  if (program.global_data.Size() >= kFilterFixedGlobalSize) {
    uint8_t* global = program.global_data.Data();
    program.initial_registers[6] = uint32_t(written_size);
    StoreLe32(global + kGlobalWrittenLow, uint32_t(written_size));
    StoreLe32(global + kGlobalWrittenHigh, uint32_t(uint64_t(written_size) >> 32));
  }
  // Without memory for the kept global data the next use simply starts without it.
  machine_.RunProgram(program);
  run->stored->program.global_data.TakeFrom(program.global_data);
}

bool FilterStage::WriteReadyRuns(LzWindow& out) {
  uint32_t waiting = (out.write_pos - out.flushed_pos) & kWindowMask;
  for (uint32_t i = 0; i < pending_.Count(); i++) {
    FilterSlot* run = pending_[i];
    if (run == nullptr) continue;
    if (run->next_window) {
      run->next_window = false;
      continue;
    }
    const uint32_t start = run->block_start;
    const uint32_t length = run->block_length;
    if (((start - out.flushed_pos) & kWindowMask) >= waiting) continue;  // not reached yet
    if (out.flushed_pos != start) {
      WritePlainRange(out, out.flushed_pos, start);
      out.flushed_pos = start;
      waiting = (out.write_pos - start) & kWindowMask;
    }
    if (length > waiting) {
      for (uint32_t j = i; j < pending_.Count(); j++)
        if (pending_[j] != nullptr) pending_[j]->next_window = false;
      return false;
    }

    const uint32_t end = (start + length) & kWindowMask;
    if (start < end || end == 0) {
      machine_.CopyToMemory(0, out.window + start, length);
    } else {
      const uint32_t first_part = kWindowSize - start;
      machine_.CopyToMemory(0, out.window + start, first_part);
      machine_.CopyToMemory(first_part, out.window, end);
    }
    RunAndKeep(run, out.written_size);
    const uint8_t* output = run->program.output;
    uint32_t output_size = run->program.output_size;
    DropPending(i);

    // Runs on the same range that take the previous output as their input form a chain.
    while (i + 1 < pending_.Count()) {
      FilterSlot* next = pending_[i + 1];
      if (next == nullptr || next->block_start != start || next->block_length != output_size || next->next_window) break;
      machine_.CopyToMemory(0, output, output_size);
      RunAndKeep(next, out.written_size);
      output = next->program.output;
      output_size = next->program.output_size;
      DropPending(++i);
    }

    WriteClipped(out, output, output_size);
    out.flushed_pos = end;
    waiting = (out.write_pos - end) & kWindowMask;
  }
  return true;
}
