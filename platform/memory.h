// Heap memory for the whole program: the process heap on Windows, the C heap elsewhere.
// Plain allocation returns null and lets the caller decide; the "OrFatal" form is for
// callers that cannot go on without the memory and ends the process with exit code 8.
#pragma once
#include <cstddef>

void* MemAlloc(size_t size);
void MemFree(void* block);  // null is ignored
// MemAlloc when block is null; otherwise resizes (the block may move). Null on failure,
// in which case the old block is still valid.
void* MemRealloc(void* block, size_t size);

// MemAlloc, or ReportMemoryError ("Not enough memory", exit code 8) when it fails.
void* MemAllocOrFatal(size_t size);
