// Heap memory from the process heap.
#include <windows.h>

#include "platform/memory.h"

void* MemAlloc(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void MemFree(void* block) {
  // Null is ignored here, and a null block given to MemRealloc becomes a fresh allocation.
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

void* MemRealloc(void* block, size_t size) {
  if (block == nullptr) return MemAlloc(size);
  return HeapReAlloc(GetProcessHeap(), 0, block, size);
}
