// A write stage with a window of its own and a memory sink, for feeding definitions to a
// FilterStage and checking what the flush writes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/unit/filter_support/filter_test_code.h"
#include "unpack/filter_stage.h"
#include "unpack/lz_window_flush.h"
#include "unpack/packed_io.h"

namespace filtertest {

// Definition flags.
constexpr uint8_t kNumber = 0x80, kPlus258 = 0x40, kLength = 0x20, kRegisters = 0x10, kGlobal = 0x08;
constexpr uint32_t kE8Crc = 0xAD576887u, kE8Length = 53;
constexpr uint32_t kDeltaCrc = 0x0E06077Du, kDeltaLength = 29;

class SinkIo : public PackedIo {
 public:
  std::vector<uint8_t> output;
  int ReadPacked(uint8_t*, int) override { return -1; }
  void WriteUnpacked(const uint8_t* buffer, size_t count) override { output.insert(output.end(), buffer, buffer + count); }
};

struct StageHarness {
  std::vector<uint8_t> window = std::vector<uint8_t>(kWindowSize, 0);
  SinkIo sink;
  LzWindow out;
  FilterStage stage;

  StageHarness() {
    out.window = window.data();
    out.sink = &sink;
    out.expected_size = INT64_MAX;
  }
  ~StageHarness() { out.window = nullptr; }

  bool Define(const Definition& d, bool is_new) {
    std::vector<uint8_t> data = d.Data(is_new);
    return stage.AddFilter(d.flags, data.data(), uint32_t(data.size()), out);
  }
  // Appends bytes at write_pos, wrapping at the window end.
  void Put(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
      window[out.write_pos] = b;
      out.write_pos = (out.write_pos + 1) & kWindowMask;
    }
  }
  void Flush() { FlushWindow(out, stage); }
};

inline std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace filtertest
