// PPM decode speed: the module's decoder on PPM blocks from our encoder, against the 7zz
// program's PPMd at the same order and heap size on the same text, in one run, so the ratio
// holds on a busy machine. Both sides are timed by processor time (ours: this thread; the
// other: the child process, less its start-up on an empty archive). Release builds only.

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

// Four of the corpus text files, packed as one entry.
const char* const kCorpus[] = {
    "/usr/share/mingw-w64/include/winuser.h",
    "/usr/share/mingw-w64/include/winnt.h",
    "/usr/share/mingw-w64/include/winbase.h",
    "/usr/share/mingw-w64/include/commctrl.h",
};
const PpmSettings kSettings[] = {{4, 16}, {6, 16}, {8, 64}, {16, 64}};
constexpr int kRuns = 3;  // the best run counts




double BestChildSeconds(const std::vector<std::string>& args) {
  double best = 1e30;
  for (int i = 0; i < kRuns; i++) best = std::min(best, ChildSeconds(args));
  return best;
}

}  // namespace

int main() {
  Bytes text;
  for (const char* path : kCorpus) {
    const Bytes file = bench::ReadCorpusFile(path);
    text.insert(text.end(), file.begin(), file.end());
  }
  char dir[] = "/tmp/qel-ppm-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 2;
  const std::string folder = dir, plain = folder + "/text", empty = folder + "/empty";
  std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size()));
  std::ofstream(empty, std::ios::binary).close();

  std::printf("corpus: %zu bytes of text\n", text.size());
  std::printf("%-14s %10s %10s %12s %12s %7s\n", "order/heap", "ours B", "7zz B", "ours MB/s", "7zz MB/s", "ratio");
  int failures = 0;
  for (const PpmSettings& settings : kSettings) {
    PpmEncoder encoder(settings);
    const Bytes packed = encoder.EncodeEntry(text.data(), text.size(), false);
    double best = 1e30;
    bool same = true;
    for (int run = 0; run < kRuns; run++) {
      Bytes out;
      out.reserve(text.size());
      MemoryIo io(packed, out);
      LzDecoder decoder(&io);
      if (!decoder.AllocateWindow()) return 2;
      decoder.SetExpectedSize(int64_t(text.size()));
      const double start = ThreadSeconds();
      decoder.DecodeEntry(29, false);
      best = std::min(best, ThreadSeconds() - start);
      same = same && out == text;
    }
    if (!same) failures++;

    const std::string method = "-m0=PPMd:o=" + std::to_string(settings.order) + ":mem=" +
                               std::to_string(settings.megabytes) + "m";
    const std::string archive = folder + "/o" + std::to_string(settings.order) + ".7z";
    const std::string blank = folder + "/blank" + std::to_string(settings.order) + ".7z";
    ChildSeconds({"7zz", "a", "-t7z", method, "-mmt1", archive, plain});
    ChildSeconds({"7zz", "a", "-t7z", method, "-mmt1", blank, empty});
    const double other = BestChildSeconds({"7zz", "t", "-mmt1", archive}) - BestChildSeconds({"7zz", "t", "-mmt1", blank});
    std::ifstream sized(archive, std::ios::binary | std::ios::ate);
    const double ours_mb_s = double(text.size()) / best / 1e6, other_mb_s = double(text.size()) / other / 1e6;
    std::printf("o%-2d %4d MB %s %10zu %10lld %12.1f %12.1f %6.2fx\n", settings.order, settings.megabytes,
                same ? "  " : "!!", packed.size(), static_cast<long long>(sized.tellg()), ours_mb_s, other_mb_s,
                ours_mb_s / other_mb_s);
  }
  std::string cleanup = "rm -rf " + folder;
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "bench: %s left behind\n", dir);
  if (failures) std::fprintf(stderr, "bench: %d decoded output(s) differ from the text (!!)\n", failures);
  return failures ? 1 : 0;
}
