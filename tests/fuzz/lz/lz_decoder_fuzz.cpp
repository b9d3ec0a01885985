// libFuzzer target for the LZ decoder: the input is a small control header and a packed
// stream, decoded as one entry and then, split at a chosen point, as two solid entries.
// A crash, hang, out-of-bounds access, or output beyond the expected size shows up here.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/support/fuzz_entry.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"

namespace {

// Control header: expected size (3 bytes, up to 16 MB, so runs stay short), read piece
// size, split point of the solid pair (2 bytes each).
constexpr size_t kControlSize = 7;

class FuzzIo : public PackedIo {
 public:
  const uint8_t* data = nullptr;
  size_t size = 0, pos = 0;
  int piece = 1;
  int64_t written = 0;
  int ReadPacked(uint8_t* buffer, int count) override {
    size_t n = size - pos;
    if (n > size_t(count)) n = size_t(count);
    if (n > size_t(piece)) n = size_t(piece);
    std::memcpy(buffer, data + pos, n);
    pos += n;
    return int(n);
  }
  void WriteUnpacked(const uint8_t*, size_t count) override { written += int64_t(count); }
  void Entry(const uint8_t* d, size_t n) { data = d; size = n; pos = 0; written = 0; }
};

}  // namespace

void FuzzOneInput(const uint8_t* data, size_t size) {
  static FuzzIo io;
  static LzDecoder* decoder = [] {
    LzDecoder* d = new LzDecoder(&io);
    if (!d->AllocateWindow()) abort();
    return d;
  }();
  if (size < kControlSize) return;
  const int64_t expected = int64_t(data[0]) | int64_t(data[1]) << 8 | int64_t(data[2]) << 16;
  io.piece = 1 + (data[3] | data[4] << 8);
  size_t split = size_t(data[5] | data[6] << 8);
  data += kControlSize;
  size -= kControlSize;
  if (split > size) split = size;

  decoder->SetExpectedSize(expected);
  io.Entry(data, size);
  decoder->DecodeEntry(29, false);
  if (io.written > expected) abort();

  io.Entry(data, split);
  decoder->DecodeEntry(29, false);
  if (io.written > expected) abort();
  io.Entry(data + split, size - split);
  decoder->DecodeEntry(36, true);
  if (io.written > expected) abort();
}
