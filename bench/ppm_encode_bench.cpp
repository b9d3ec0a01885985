// PPM encode and decode speed and size: our encoder and the module's decoder against the
// 7zz program's PPMd at order 8 with the same heap, on the text part of the LZ corpus
// packed as one stream, in one run. Ours is timed by this thread's processor time, 7zz by
// the child's, less its time for an empty file. Our stream must decode back exactly.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "pack/ppm_encoder.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"

namespace {

using bench::Bytes;
using bench::ChildSeconds;
using bench::MemoryIo;
using bench::ThreadSeconds;

constexpr PpmSettings kSettings{8, 64};
constexpr int kRuns = 3;  // the best run counts




// Processor seconds of one decode, or a negative value when the output differs.
double DecodeSeconds(const Bytes& packed, const Bytes& text) {
  Bytes out;
  out.reserve(text.size());
  MemoryIo io(packed, out);
  LzDecoder decoder(&io);
  if (!decoder.AllocateWindow()) return -1;
  decoder.SetExpectedSize(int64_t(text.size()));
  const double start = ThreadSeconds();
  decoder.DecodeEntry(29, false);
  const double seconds = ThreadSeconds() - start;
  return out == text ? seconds : -1;
}

}  // namespace

int main() {
  // The text part of the corpus as one entry.
  Bytes text;
  for (const bench::CorpusFile& file : bench::LoadCorpus(bench::CorpusPart::kText)) {
    text.insert(text.end(), file.bytes.begin(), file.bytes.end());
  }
  char dir[] = "/tmp/qel-ppm-encode-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 2;
  const std::string folder = dir, plain = folder + "/text", empty = folder + "/empty";
  std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size()));
  std::ofstream(empty, std::ios::binary).close();

  Bytes packed;
  double ours = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    PpmEncoder encoder(kSettings);
    const double start = ThreadSeconds();
    packed = encoder.EncodeEntry(text.data(), text.size(), false);
    ours = std::min(ours, ThreadSeconds() - start);
  }
  bool intact = true;
  double ours_decode = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    const double seconds = DecodeSeconds(packed, text);
    intact = intact && seconds >= 0;
    ours_decode = std::min(ours_decode, seconds);
  }

  const std::string method = "-m0=PPMd:o=" + std::to_string(kSettings.order) + ":mem=" +
                             std::to_string(kSettings.megabytes) + "m";
  double other = 1e30, other_decode = 1e30;
  std::string archive;
  for (int run = 0; run < kRuns; ++run) {
    archive = folder + "/text" + std::to_string(run) + ".7z";
    const std::string blank = folder + "/blank" + std::to_string(run) + ".7z";
    const double full = ChildSeconds({"7zz", "a", "-t7z", method, "-mmt1", archive, plain});
    other = std::min(other, full - ChildSeconds({"7zz", "a", "-t7z", method, "-mmt1", blank, empty}));
    const double test = ChildSeconds({"7zz", "t", "-mmt1", archive});
    other_decode = std::min(other_decode, test - ChildSeconds({"7zz", "t", "-mmt1", blank}));
  }
  std::ifstream sized(archive, std::ios::binary | std::ios::ate);
  const long long other_size = static_cast<long long>(sized.tellg());

  auto mb_s = [&](double seconds) { return double(text.size()) / seconds / 1e6; };
  const double ours_mb_s = mb_s(ours), other_mb_s = mb_s(other);
  std::printf("corpus: %zu bytes of text, PPM order %d, heap %d MB\n", text.size(), kSettings.order,
              kSettings.megabytes);
  std::printf("%-6s %10s %8s %12s %12s\n", "", "bytes", "ratio", "encode MB/s", "decode MB/s");
  std::printf("%-6s %10zu %8.4f %12.2f %12.2f%s\n", "ours", packed.size(), double(packed.size()) / text.size(),
              ours_mb_s, mb_s(ours_decode), intact ? "" : "  (does not decode back!)");
  std::printf("%-6s %10lld %8.4f %12.2f %12.2f\n", "7zz", other_size, double(other_size) / text.size(), other_mb_s,
              mb_s(other_decode));
  std::printf("ours / 7zz: size %.4f, encode speed %.2fx, decode speed %.2fx\n",
              double(packed.size()) / double(other_size), ours_mb_s / other_mb_s, mb_s(ours_decode) / mb_s(other_decode));
  const std::string cleanup = "rm -rf " + folder;
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "bench: %s left behind\n", dir);
  return intact ? 0 : 1;
}
