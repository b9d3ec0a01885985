// Pieces every benchmark program shares: processor-time clocks (this thread, or a child
// program run to completion) and a decoder byte source and sink over memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "unpack/packed_io.h"

namespace bench {

using Bytes = std::vector<uint8_t>;

// Processor seconds this thread has used so far.
double ThreadSeconds();

// Processor time (user + system) of one run of a program with its output discarded;
// exits the benchmark when the program cannot be started or fails.
double ChildSeconds(std::vector<std::string> args);

// Packed bytes from memory, unpacked bytes appended to out.
class MemoryIo final : public PackedIo {
 public:
  MemoryIo(const Bytes& packed, Bytes& out) : packed_(packed), out_(out) {}
  int ReadPacked(uint8_t* buffer, int count) override;
  void WriteUnpacked(const uint8_t* data, size_t count) override;

 private:
  const Bytes& packed_;
  Bytes& out_;
  size_t read_ = 0;
};

}  // namespace bench
