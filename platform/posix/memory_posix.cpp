// The C heap stands in for the process heap on POSIX.
#include <cstdlib>

#include "platform/memory.h"

void* MemAlloc(size_t size) { return malloc(size == 0 ? 1 : size); }

void MemFree(void* block) { free(block); }

void* MemRealloc(void* block, size_t size) { return realloc(block, size == 0 ? 1 : size); }
