// The libFuzzer entry of every fuzz target. A fatal exit still closes the open files
// (removing unfinished outputs) and sets the exit code; then, instead of ending the
// process, it jumps back here. The frames it leaves behind never run their
// destructors, so the entry frees what they held: every block allocated during the
// input and still live once the process-wide state is back to its start.
#include "tests/support/fuzz_entry.h"

#include <sanitizer/allocator_interface.h>

#include <csetjmp>
#include <cstdlib>

#include "script/script_state.h"
#include "shell/error_state.h"
#include "shell/run_state.h"

// Blocks are freed without knowing whether new or malloc made them.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }

namespace {

// The blocks allocated during the current input and not freed: an open-addressing set
// whose used slots are listed, so clearing it costs what the last input allocated.
constexpr size_t kSlots = size_t{1} << 22;
constexpr size_t kMaxUsed = kSlots / 2;
const volatile void* const kRemoved = reinterpret_cast<const volatile void*>(1);
const volatile void* live[kSlots];
uint32_t used[kMaxUsed];
size_t usedCount;
bool tracking;
bool overflowed;

size_t SlotOf(const volatile void* block) {
  return (reinterpret_cast<uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15ull >> 42;
}

void OnMalloc(const volatile void* block, size_t) {
  if (!tracking || block == nullptr) return;
  if (usedCount == kMaxUsed) {
    overflowed = true;
    return;
  }
  size_t slot = SlotOf(block);
  while (live[slot] != nullptr) slot = (slot + 1) & (kSlots - 1);
  live[slot] = block;
  used[usedCount++] = static_cast<uint32_t>(slot);
}

void OnFree(const volatile void* block) {
  if (!tracking || block == nullptr) return;
  for (size_t slot = SlotOf(block); live[slot] != nullptr; slot = (slot + 1) & (kSlots - 1)) {
    if (live[slot] == block) {
      live[slot] = kRemoved;
      return;
    }
  }
}

void StartTracking() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  if (!installed) abort();
  for (size_t i = 0; i < usedCount; i++) live[used[i]] = nullptr;
  usedCount = 0;
  overflowed = false;
  tracking = true;
}

void FreeAbandoned() {
  tracking = false;
  if (overflowed) return;  // left to the leak check, which then names them
  for (size_t i = 0; i < usedCount; i++) {
    const volatile void* block = live[used[i]];
    if (block != kRemoved) free(const_cast<void*>(block));
  }
}

jmp_buf fatalJump;

void JumpBack(int32_t) { longjmp(fatalJump, 1); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetFatalEndHandler(JumpBack);
  StartTracking();
  if (setjmp(fatalJump) == 0) {
    FuzzOneInput(data, size);
    tracking = false;
    return 0;
  }
  ResetErrorStateToStart();
  ResetRunStateToStart();
  ResetScriptStateToStart();
  FreeAbandoned();
  return 0;
}
