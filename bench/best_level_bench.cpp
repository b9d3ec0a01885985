// The best level as qel a -m5 packs: every corpus file as one entry through the writer's
// entry packer (automatic LZ/PPM choice per part, filters), against xz preset 9 on the
// same file, by part and in total. Every packed entry is decoded by the module's decoder
// and compared. Target: the total at most 0.98 x xz -9.
#include <lzma.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_corpus.h"
#include "pack/entry_packing.h"
#include "pack/lz_encoder.h"
#include "unpack/lz_decoder.h"

namespace {

using bench::Bytes;
using bench::CorpusFile;
using bench::CorpusPart;

size_t XzSize(const Bytes& data) {
  Bytes out(lzma_stream_buffer_bound(data.size()));
  size_t written = 0;
  if (lzma_easy_buffer_encode(9, LZMA_CHECK_NONE, nullptr, data.data(), data.size(), out.data(), &written,
                              out.size()) != LZMA_OK) {
    std::fprintf(stderr, "bench: xz failed\n");
    std::exit(1);
  }
  return written;
}

// The entry's packed size; exits when the decoder does not give the data back.
size_t BestLevelSize(const CorpusFile& file) {
  pack::EntryPacker packer(pack::kMaxLevel, false, std::nullopt, true);
  pack::FileHeaderFields header{};
  const std::optional<Bytes> packed = packer.Pack(file.bytes, header);
  if (!packed) return file.bytes.size();  // stored
  Bytes out;
  bench::MemoryIo io(*packed, out);
  LzDecoder decoder(&io);
  if (!decoder.AllocateWindow()) std::exit(1);
  decoder.SetExpectedSize(static_cast<int64_t>(file.bytes.size()));
  decoder.DecodeEntry(kLzUnpackVersion, false);
  if (out != file.bytes) {
    std::fprintf(stderr, "bench: %s does not decode back\n", file.path.c_str());
    std::exit(1);
  }
  return packed->size();
}

struct Sums {
  size_t input = 0, ours = 0, xz = 0;
  void Add(size_t in, size_t o, size_t x) {
    input += in;
    ours += o;
    xz += x;
  }
  void Print(const char* name) const {
    std::printf("%-44s %10zu %10zu %10zu %7.4f\n", name, input, ours, xz, double(ours) / double(xz));
  }
};

}  // namespace

int main() {
  std::printf("%-44s %10s %10s %10s %7s\n", "file", "bytes", "-m5", "xz -9", "ratio");
  Sums code, text, all;
  for (const CorpusFile& file : bench::LoadCorpus()) {
    const size_t ours = BestLevelSize(file);
    const size_t xz = XzSize(file.bytes);
    Sums one;
    one.Add(file.bytes.size(), ours, xz);
    // The folder too: the 32- and 64-bit DLLs share their names.
    const size_t name = file.path.rfind('/', file.path.rfind('/') - 1) + 1;
    one.Print(file.path.substr(name).c_str());
    (file.part == CorpusPart::kCode ? code : text).Add(file.bytes.size(), ours, xz);
    all.Add(file.bytes.size(), ours, xz);
  }
  code.Print("code part");
  text.Print("text part");
  all.Print("whole corpus (target <= 0.98)");
  return 0;
}
