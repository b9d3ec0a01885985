// The process exit codes: one table for the module, the reader and the writer, so every
// tool that ends on a failure reports it with the same number.
#pragma once
#include <cstdint>

enum class Exit : int32_t {
  Success = 0,
  Warning = 1,
  Fatal = 2,
  CrcFailed = 3,
  WriteFailed = 5,
  OpenFailed = 6,
  OutOfMemory = 8,
  CreateFailed = 9,
  UserBreak = 255,
};
