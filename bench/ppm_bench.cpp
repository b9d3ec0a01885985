// PPM decode speed: the module's decoder on PPM blocks from our encoder, against the 7zz
// program's PPMd at the same order and heap size on the same text, in one run, so the ratio
// holds on a busy machine. Both sides are timed by processor time (ours: this thread; the
// other: the child process, less its start-up on an empty archive). Release builds only.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pack/ppm_encoder.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

// Text every machine has after the CI dependencies are installed, packed as one entry.
const char* const kCorpus[] = {
    "/usr/share/mingw-w64/include/winuser.h",
    "/usr/share/mingw-w64/include/winnt.h",
    "/usr/share/mingw-w64/include/winbase.h",
    "/usr/share/mingw-w64/include/commctrl.h",
};
const PpmSettings kSettings[] = {{4, 16}, {6, 16}, {8, 64}, {16, 64}};
constexpr int kRuns = 3;  // the best run counts

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

class MemoryIo final : public PackedIo {
 public:
  MemoryIo(const Bytes& packed, Bytes& out) : packed_(packed), out_(out) {}
  int ReadPacked(uint8_t* buffer, int count) override {
    size_t n = std::min(size_t(count), packed_.size() - read_);
    std::memcpy(buffer, packed_.data() + read_, n);
    read_ += n;
    return int(n);
  }
  void WriteUnpacked(const uint8_t* data, size_t count) override { out_.insert(out_.end(), data, data + count); }

 private:
  const Bytes& packed_;
  Bytes& out_;
  size_t read_ = 0;
};

// Processor time (user + system) of one run of a program; exits on failure.
double ChildSeconds(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "bench: cannot run %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  posix_spawn_file_actions_destroy(&quiet);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench: %s failed\n", argv[0]);
    std::exit(2);
  }
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

double BestChildSeconds(const std::vector<std::string>& args) {
  double best = 1e30;
  for (int i = 0; i < kRuns; i++) best = std::min(best, ChildSeconds(args));
  return best;
}

}  // namespace

int main() {
  Bytes text;
  for (const char* path : kCorpus) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "bench: corpus file missing: %s (run .ci/install-deps)\n", path);
      return 2;
    }
    text.insert(text.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
