// libFuzzer target for the filter machine and the filter write stage. The first byte picks
// the path: a program prepared from the input and run twice (registers and global data from
// the input too), or a series of definitions, window fills and flushes. A crash, hang,
// out-of-bounds access, an output range outside memory or output beyond the expected size
// shows up here.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/support/fuzz_entry.h"
#include "unpack/filter_machine.h"
#include "unpack/filter_program.h"
#include "unpack/filter_stage.h"
#include "unpack/lz_window_flush.h"
#include "unpack/packed_io.h"

namespace {

// The full budget of 25 million steps takes seconds under the fuzzer's instrumentation; a
// smaller one reaches the same end-of-budget paths in time.
constexpr int32_t kFuzzStepBudget = 1000000;

class CountingSink : public PackedIo {
 public:
  int64_t written = 0;
  int ReadPacked(uint8_t*, int) override { return -1; }
  void WriteUnpacked(const uint8_t*, size_t count) override { written += int64_t(count); }
};

struct Input {
  const uint8_t* data;
  size_t size;
  uint32_t Byte() {
    if (size == 0) return 0;
    size--;
    return *data++;
  }
  uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
};

void CheckOutput(FilterMachine& machine, const FilterProgram& program) {
  const uint8_t* start = machine.Memory();
  if (program.output < start || program.output + program.output_size > start + kFilterMemorySize) abort();
}

void RunProgramOnce(Input in) {
  static FilterMachine machine(kFuzzStepBudget);
  if (!machine.EnsureMemory()) abort();
  FilterProgram program;
  for (uint32_t& r : program.initial_registers) r = in.Word();
  uint32_t global_size = (in.Byte() | in.Byte() << 8) & 0x3FFF;
  if (global_size > in.size) global_size = uint32_t(in.size);
  if (!program.global_data.Assign(in.data, global_size)) abort();
  in.data += global_size;
  in.size -= global_size;
  if (!PrepareProgram(in.data, uint32_t(in.size), program)) abort();
  for (int run = 0; run < 2; run++) {
    machine.RunProgram(program);
    CheckOutput(machine, program);
  }
}

void RunDefinitions(Input in) {
  static uint8_t* window = static_cast<uint8_t*>(calloc(kWindowSize, 1));
  CountingSink sink;
  LzWindow out;
  out.window = window;
  out.sink = &sink;
  out.expected_size = int64_t(in.Word() & 0xFFFFF);
  out.write_pos = out.flushed_pos = in.Word() & kWindowMask;
  FilterStage stage(kFuzzStepBudget);
  while (in.size > 0) {
    uint32_t command = in.Byte();
    if (command < 0x80) {  // a definition: flags, 2-byte length, data
      uint8_t flags = uint8_t(in.Byte());
      uint32_t length = in.Byte() | in.Byte() << 8;
      if (length > in.size) length = uint32_t(in.size);
      stage.AddFilter(flags, in.data, length, out);
      in.data += length;
      in.size -= length;
    } else {  // decoded bytes: fill the window, then flush
      uint32_t count = (command & 0x7F) << 8 | in.Byte();
      for (uint32_t i = 0; i < count; i++) {
        window[out.write_pos] = uint8_t(i * 31 + command);
        out.write_pos = (out.write_pos + 1) & kWindowMask;
      }
      FlushWindow(out, stage);
      if (sink.written > out.expected_size || out.written_size < sink.written) abort();
    }
  }
  FlushWindow(out, stage);
  if (sink.written > out.expected_size) abort();
  out.window = nullptr;
}

}  // namespace

void FuzzOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return;
  Input in{data + 1, size - 1};
  if (data[0] & 1)
    RunDefinitions(in);
  else
    RunProgramOnce(in);
}
