// Speed of the native filters on blocks of their largest size, and of the interpreter on a
// counting loop. Prints MB/s per filter (target: 1 GB/s and more) next to memcpy of the same
// block, so the ratio still means something on a busy machine, and interpreter steps/s.
// Each filter runs over and over for a while; its figure is that of the fastest batch of
// runs, timed by the thread's processor time (the wall clock on Windows), so that another
// program on the machine (preemption, a cache shared with it) moves it as little as possible.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <random>
#include <vector>

#include "unpack/filter_layout.h"
#include "unpack/filter_machine.h"
#include "unpack/filter_native.h"

#if !defined(_WIN32)
#include "bench/bench_support.h"
#endif

namespace {

constexpr uint32_t kCodeBlock = kFilterGlobalAddress - 1;
constexpr uint32_t kMediaBlock = kFilterGlobalAddress / 2 - 1;
constexpr double kSecondsPerFilter = 0.4;

double Seconds() {
#if defined(_WIN32)
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
#else
  return bench::ThreadSeconds();
#endif
}

// Runs are timed in batches long enough for the clock (a fast filter takes microseconds);
// the figure is that of the fastest batch.
template <typename Run>
double MegabytesPerSecond(uint32_t block, Run run) {
  constexpr double kShortestBatch = 0.0002;
  uint32_t batch = 1;
  for (;;) {
    const double before = Seconds();
    for (uint32_t k = 0; k < batch; k++) run();
    if (Seconds() - before >= kShortestBatch) break;
    batch *= 2;
  }
  double fastest = 1e9;
  for (const double start = Seconds(); Seconds() - start < kSecondsPerFilter;) {
    const double before = Seconds();
    for (uint32_t k = 0; k < batch; k++) run();
    fastest = std::min(fastest, (Seconds() - before) / batch);
  }
  return double(block) / fastest / 1e6;
}

}  // namespace

int main() {
  std::vector<uint8_t> memory(kFilterMemorySize + kFilterMemorySpare);
  std::mt19937 rng(7);
  // Code-like bytes: a call opcode about every 40 bytes.
  for (uint32_t i = 0; i < kFilterGlobalAddress; i++) memory[i] = (rng() % 40 == 0) ? 0xE8 : uint8_t(rng());
  uint8_t* m = memory.data();

  struct Row {
    const char* name;
    uint32_t block;
    double rate;
  };
  std::vector<uint8_t> copy(kCodeBlock);
  const double memcpy_rate = MegabytesPerSecond(kCodeBlock, [&] { memcpy(copy.data(), m, kCodeBlock); });
  const Row rows[] = {
      {"E8", kCodeBlock, MegabytesPerSecond(kCodeBlock, [&] { NativeE8(m, kCodeBlock, 0x1000, false); })},
      {"E8E9", kCodeBlock, MegabytesPerSecond(kCodeBlock, [&] { NativeE8(m, kCodeBlock, 0x1000, true); })},
      {"ITANIUM", kCodeBlock, MegabytesPerSecond(kCodeBlock, [&] { NativeItanium(m, kCodeBlock, 0x1000); })},
      {"DELTA", kMediaBlock, MegabytesPerSecond(kMediaBlock, [&] { NativeDelta(m, kMediaBlock, 4); })},
      {"RGB", kMediaBlock, MegabytesPerSecond(kMediaBlock, [&] { NativeRgb(m, kMediaBlock, 3 * 640, 0); })},
      {"AUDIO", kMediaBlock, MegabytesPerSecond(kMediaBlock, [&] { NativeAudio(m, kMediaBlock, 2); })},
      {"AUDIO4", kMediaBlock, MegabytesPerSecond(kMediaBlock, [&] { NativeAudio(m, kMediaBlock, 4); })},
      {"UPCASE", kMediaBlock, MegabytesPerSecond(kMediaBlock, [&] { NativeUpcase(m, kMediaBlock); })},
  };
  std::printf("%-8s %10s %10s %9s %10s\n", "filter", "block", "MB/s", "of 1GB/s", "of memcpy");
  std::printf("%-8s %10u %10.0f %8.2fx %9.3fx\n", "memcpy", kCodeBlock, memcpy_rate, memcpy_rate / 1000.0, 1.0);
  for (const Row& r : rows)
    std::printf("%-8s %10u %10.0f %8.2fx %9.3fx\n", r.name, r.block, r.rate, r.rate / 1000.0, r.rate / memcpy_rate);

  // Interpreter: INC r0; JMP 0 until the budget ends the run.
  FilterMachine machine;
  if (!machine.EnsureMemory()) return 1;
  FilterInstruction loop[3] = {};
  loop[0].opcode = kOpInc;
  loop[0].op1.kind = kOperandRegister;
  loop[1].opcode = kOpJmp;
  loop[1].op1.kind = kOperandImmediate;
  loop[2].opcode = kOpRet;
  const auto start = std::chrono::steady_clock::now();
  machine.reg[7] = kFilterStackTop;
  machine.Interpret(loop, 3);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("interpreter: %.0f M steps/s (a full budget of %d steps takes %.3f s)\n",
              FilterMachine::kStepBudget / seconds / 1e6, FilterMachine::kStepBudget, seconds);
  return 0;
}
