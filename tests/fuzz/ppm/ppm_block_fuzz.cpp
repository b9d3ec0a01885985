// libFuzzer target for PPM blocks. The first input byte picks the way in: up to three raw
// blocks fed to one model in turn (each a new model, or a continuation of the last), or an
// LZ stream decoded as an entry and again as a solid entry. A crash, a hang, an access
// outside the heap, or output beyond the expected size shows up here. Each input starts
// from fresh objects, so every finding reproduces from its input alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "tests/support/fuzz_entry.h"
#include "unpack/bit_reader.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"
#include "unpack/ppm_model.h"

namespace {

// Control bytes: mode, then two bytes: the split points of the raw blocks, or the expected
// size of the LZ entries (up to 64 KB: every output byte costs a decoded symbol).
constexpr size_t kControlSize = 3;
// Symbols decoded per raw block at most: likely symbols take almost no input, so a short
// block could otherwise decode for a long time.
constexpr size_t kRawSymbolsPerByte = 64;
constexpr size_t kMinRawSymbols = 4096;
// A header asking for a new model gets at most 8 MB here: under the sanitizers a large heap
// costs far more in shadow memory than the decoding (the unit tests start 256 MB models).
constexpr uint8_t kNewModelHeader = 0xA0;
constexpr uint8_t kFuzzHeapMegabyteMask = 0x07;

class FuzzIo : public PackedIo {
 public:
  const uint8_t* data = nullptr;
  size_t size = 0, pos = 0;
  int64_t written = 0;
  int ReadPacked(uint8_t* buffer, int count) override {
    size_t n = size - pos < size_t(count) ? size - pos : size_t(count);
    if (n > 0) std::memcpy(buffer, data + pos, n);
    pos += n;
    return int(n);
  }
  void WriteUnpacked(const uint8_t*, size_t count) override { written += int64_t(count); }
  void Entry(const uint8_t* d, size_t n) {
    data = d;
    size = n;
    pos = 0;
    written = 0;
  }
};

void LimitHeap(std::vector<uint8_t>& stream) {
  if (stream.size() >= 2 && (stream[0] & kNewModelHeader) == kNewModelHeader) stream[1] &= kFuzzHeapMegabyteMask;
}

void DecodeRawBlock(PpmModel& model, int& escape, std::vector<uint8_t> block) {
  LimitHeap(block);
  FuzzIo io;
  io.Entry(block.data(), block.size());
  BitReader reader;
  if (!reader.Allocate()) abort();
  reader.AttachSource(&io);
  if (!reader.RefillInput() || !model.InitFromStream(reader, escape)) return;
  const size_t max_symbols = kMinRawSymbols + kRawSymbolsPerByte * block.size();
  for (size_t i = 0; i < max_symbols; i++) {
    int symbol = model.DecodePpmByte();
    if (symbol < -1 || symbol > 255) abort();
    if (symbol < 0 || reader.PastTop()) break;
  }
}

void FuzzRawBlocks(const uint8_t* data, size_t size, size_t split1, size_t split2) {
  if (split1 > size) split1 = size;
  if (split2 < split1) split2 = split1;
  if (split2 > size) split2 = size;
  PpmModel model;
  int escape = 2;
  DecodeRawBlock(model, escape, std::vector<uint8_t>(data, data + split1));
  DecodeRawBlock(model, escape, std::vector<uint8_t>(data + split1, data + split2));
  DecodeRawBlock(model, escape, std::vector<uint8_t>(data + split2, data + size));
}

void FuzzLzStream(const uint8_t* data, size_t size, int64_t expected) {
  std::vector<uint8_t> stream(data, data + size);
  LimitHeap(stream);
  FuzzIo io;
  LzDecoder decoder(&io);
  if (!decoder.AllocateWindow()) abort();
  decoder.SetExpectedSize(expected);
  for (bool solid : {false, true}) {
    io.Entry(stream.data(), stream.size());
    decoder.DecodeEntry(29, solid);
    if (io.written > expected) abort();
  }
}

}  // namespace

void FuzzOneInput(const uint8_t* data, size_t size) {
  if (size < kControlSize) return;
  const bool raw = data[0] & 1;
  if (raw) {
    FuzzRawBlocks(data + kControlSize, size - kControlSize, data[1], size_t(data[1]) + data[2]);
  } else {
    FuzzLzStream(data + kControlSize, size - kControlSize, int64_t(data[1] | data[2] << 8));
  }
}
