// The fatal allocation helper over the backend's heap.
#include "platform/memory.h"

#include "shell/error_state.h"

void* MemAllocOrFatal(size_t size) {
  void* block = MemAlloc(size);
  if (block == nullptr) ReportMemoryError();
  return block;
}
