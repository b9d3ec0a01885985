// Packed bytes from memory behind a bit reader, as the LZ decoder hands them to the PPM
// model; reads past the end give what the reader gives there (no more input).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "unpack/bit_reader.h"
#include "unpack/packed_io.h"

namespace ppmtest {

class MemoryInput : public PackedIo {
 public:
  explicit MemoryInput(std::vector<uint8_t> bytes) : data(std::move(bytes)) {
    EXPECT_TRUE(reader.Allocate());
    reader.AttachSource(this);
    EXPECT_TRUE(reader.RefillInput());
  }
  int ReadPacked(uint8_t* buffer, int count) override {
    size_t n = data.size() - pos < size_t(count) ? data.size() - pos : size_t(count);
    std::memcpy(buffer, data.data() + pos, n);
    pos += n;
    return int(n);
  }
  void WriteUnpacked(const uint8_t*, size_t) override {}

  std::vector<uint8_t> data;
  size_t pos = 0;
  BitReader reader;
};

}  // namespace ppmtest
