// Filter gain on the code part of the LZ corpus (Wine's 32- and 64-bit DLLs): packed size
// with and without the encoder's filters, at -m3 and -m5, each stream decoded by the
// module's decoder (timed: the interpreted programs cost decode time) and compared with the
// original. Target: -m5 with filters at least 8% smaller than without.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "pack/filter_planner.h"
#include "pack/lz_encoder.h"
#include "tests/roundtrip/lz_encoder/memory_packed_io.h"
#include "unpack/lz_decoder.h"

namespace {

using bench::Bytes;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool Decodes(const Bytes& packed, const Bytes& original, double& seconds) {
  const auto start = std::chrono::steady_clock::now();
  MemoryPackedIo io(packed);
  LzDecoder decoder(&io);
  if (!decoder.AllocateWindow()) return false;
  decoder.SetExpectedSize(static_cast<int64_t>(original.size()));
  decoder.DecodeEntry(kLzUnpackVersion, false);
  seconds += Seconds(start);
  return io.unpacked() == original;
}

}  // namespace

int main(int argc, char** argv) {
  // Optional level list on the command line (default 3 and 5).
  std::vector<int> levels;
  for (int i = 1; i < argc; ++i) levels.push_back(std::stoi(argv[i]));
  if (levels.empty()) levels = {3, 5};
  const std::vector<bench::CorpusFile> files = bench::LoadCorpus(bench::CorpusPart::kCode);
  bool all_good = true;
  for (int level : levels) {
    uint64_t plain_total = 0, filtered_total = 0, input_total = 0;
    double filter_seconds = 0, plain_decode_seconds = 0, filtered_decode_seconds = 0;
    for (size_t f = 0; f < files.size(); ++f) {
      const Bytes& data = files[f].bytes;
      LzEncoder plain_encoder(level);
      const Bytes plain = plain_encoder.EncodeEntry(data.data(), data.size(), false);
      const auto start = std::chrono::steady_clock::now();
      const pack::FilteredEntry entry = pack::FilterEntry(data.data(), data.size());
      filter_seconds += Seconds(start);
      LzEncoder filtered_encoder(level);
      const Bytes filtered = filtered_encoder.EncodeEntry(entry.data.data(), entry.data.size(), false, entry.definitions);
      const bool good = Decodes(plain, data, plain_decode_seconds) && Decodes(filtered, data, filtered_decode_seconds);
      all_good &= good;
      std::printf("-m%d %-62s %9zu -> %8zu plain, %8zu filtered (%zu runs)%s\n", level, files[f].path.c_str(),
                  data.size(), plain.size(), filtered.size(), entry.definitions.size(), good ? "" : "  MISMATCH");
      plain_total += plain.size();
      filtered_total += filtered.size();
      input_total += data.size();
    }
    std::printf("-m%d code part: %llu bytes -> %llu without filters, %llu with (%.2f%% smaller); "
                "choosing and transforming took %.2f s\n",
                level, static_cast<unsigned long long>(input_total), static_cast<unsigned long long>(plain_total),
                static_cast<unsigned long long>(filtered_total),
                100.0 * (1.0 - static_cast<double>(filtered_total) / static_cast<double>(plain_total)), filter_seconds);
    std::printf("-m%d decoding took %.2f s without filters, %.2f s with\n", level, plain_decode_seconds,
                filtered_decode_seconds);
  }
  return all_good ? 0 : 1;
}
