// The few language-runtime pieces the module needs, on the process heap. Defining them
// here keeps the runtime's exception and demangling machinery out of the executable,
// which has no exceptions to throw: a failed allocation is the fatal out-of-memory exit.
#include <cstddef>
#include <new>

#include "platform/memory.h"
#include "platform/process.h"
#include "shell/error_state.h"

void* operator new(std::size_t size) { return MemAllocOrFatal(size != 0 ? size : 1); }
void* operator new[](std::size_t size) { return MemAllocOrFatal(size != 0 ? size : 1); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return MemAlloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return MemAlloc(size != 0 ? size : 1); }
void operator delete(void* block) noexcept { MemFree(block); }
void operator delete[](void* block) noexcept { MemFree(block); }
void operator delete(void* block, std::size_t) noexcept { MemFree(block); }
void operator delete[](void* block, std::size_t) noexcept { MemFree(block); }

// A call through an abstract method can only be a program fault: end as a fatal error.
extern "C" void __cxa_pure_virtual() { EndProcess(static_cast<int32_t>(Exit::Fatal)); }
