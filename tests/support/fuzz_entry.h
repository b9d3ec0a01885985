// What every fuzz target provides: one input, run to its end. The libFuzzer entry
// around it (fuzz_entry.cpp) catches fatal exits, so a fatal path ends the input and
// not the fuzz run.
#pragma once
#include <cstddef>
#include <cstdint>

void FuzzOneInput(const uint8_t* data, size_t size);
