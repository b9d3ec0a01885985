// Decodes the entries of a run in order with one decoder, as the extraction driver does:
// a solid entry continues the window, tables and model the previous one left.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pack/lz_encoder.h"
#include "tests/roundtrip/lz_encoder/memory_packed_io.h"
#include "unpack/lz_decoder.h"

class RunDecoder {
 public:
  RunDecoder() : io_(std::vector<uint8_t>{}), decoder_(&io_) { EXPECT_TRUE(decoder_.AllocateWindow()); }

  std::vector<uint8_t> Decode(const std::vector<uint8_t>& packed, size_t expected_size, bool solid) {
    io_.NextEntry(packed);
    decoder_.SetExpectedSize(static_cast<int64_t>(expected_size));
    decoder_.DecodeEntry(kLzUnpackVersion, solid);
    return io_.unpacked();
  }

 private:
  MemoryPackedIo io_;
  LzDecoder decoder_;
};
