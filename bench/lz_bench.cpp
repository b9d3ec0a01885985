// Compression benchmark: our LZ stream (encode at -m1, -m3, -m5; decode through the
// module's decoder) against zlib, xz and zstd on the same fixed corpus, in one run, so the
// ratios hold on a noisy machine. Release builds only; figures go to stdout.
#include <lzma.h>
#include <malloc.h>
#include <zlib.h>
#include <time.h>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_corpus.h"
#include "bench/bench_support.h"
#include "pack/lz_encoder.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_io.h"

namespace {

// Processor time of this thread: on a shared machine, wall time mostly measures the other
// processes, while every codec here runs on this one thread.
using bench::Bytes;
using bench::MemoryIo;
using bench::ThreadSeconds;

// Runs of each fast measurement; the best one counts (the codecs are fast, noise is not).
constexpr int kDecodeRuns = 3;
// Encoders faster than kFastEncodeSeconds over the corpus are timed this many times in
// all, in rounds that take each of them in turn, so that a change of load on a shared
// machine touches them alike instead of whichever codec ran during it.
constexpr int kFastEncodeRuns = 3;
constexpr double kFastEncodeSeconds = 10;

// The corpus files' bytes, in the corpus order.
struct Corpus {
  std::vector<Bytes> files;
  size_t total = 0;
};

// A competitor library failing is a broken benchmark, not a figure.
void Require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench: %s failed\n", what);
    std::exit(2);
  }
}

double Seconds(const std::function<void()>& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

double BestSeconds(const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < kDecodeRuns; ++i) best = std::min(best, Seconds(work));
  return best;
}

// One codec: per-file encode and decode over the corpus.
struct Codec {
  std::string name;
  std::function<Bytes(const Bytes&)> encode;
  std::function<Bytes(const Bytes& packed, size_t size)> decode;  // empty: not measured
};

struct Result {
  std::string name;
  size_t packed = 0;
  double encode_mb_s = 0;
  double decode_mb_s = 0;
};

Bytes OurDecode(const Bytes& packed, size_t size) {
  Bytes out;
  out.reserve(size);
  MemoryIo io(packed, out);
  LzDecoder decoder(&io);
  if (!decoder.AllocateWindow()) return {};
  decoder.SetExpectedSize(static_cast<int64_t>(size));
  decoder.DecodeEntry(kLzUnpackVersion, false);
  return out;
}

Codec Ours(int level) {
  return {"qel -m" + std::to_string(level),
          [level](const Bytes& data) {
            LzEncoder encoder(level);
            return encoder.EncodeEntry(data.data(), data.size(), false);
          },
          OurDecode};
}

Codec Zlib(int level) {
  return {"zlib -" + std::to_string(level),
          [level](const Bytes& data) {
            uLongf size = compressBound(data.size());
            Bytes out(size);
            Require(compress2(out.data(), &size, data.data(), data.size(), level) == Z_OK, "zlib compress");
            out.resize(size);
            return out;
          },
          [](const Bytes& packed, size_t size) {
            Bytes out(size);
            uLongf out_size = size;
            Require(uncompress(out.data(), &out_size, packed.data(), packed.size()) == Z_OK, "zlib uncompress");
            out.resize(out_size);
            return out;
          }};
}

Codec Xz(uint32_t preset) {
  return {"xz -" + std::to_string(preset),
          [preset](const Bytes& data) {
            Bytes out(lzma_stream_buffer_bound(data.size()));
            size_t size = 0;
            Require(lzma_easy_buffer_encode(preset, LZMA_CHECK_NONE, nullptr, data.data(), data.size(),
                                            out.data(), &size, out.size()) == LZMA_OK,
                    "xz encode");
            out.resize(size);
            return out;
          },
          [](const Bytes& packed, size_t size) {
            Bytes out(size);
            uint64_t memory = UINT64_MAX;
            size_t in_pos = 0, out_pos = 0;
            Require(lzma_stream_buffer_decode(&memory, 0, nullptr, packed.data(), &in_pos, packed.size(),
                                              out.data(), &out_pos, out.size()) == LZMA_OK,
                    "xz decode");
            out.resize(out_pos);
            return out;
          }};
}

Codec Zstd(int level) {
  return {"zstd -" + std::to_string(level),
          [level](const Bytes& data) {
            Bytes out(ZSTD_compressBound(data.size()));
            const size_t size = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), level);
            Require(!ZSTD_isError(size), "zstd compress");
            out.resize(size);
            return out;
          },
          [](const Bytes& packed, size_t size) {
            Bytes out(size);
            const size_t got = ZSTD_decompress(out.data(), out.size(), packed.data(), packed.size());
            Require(!ZSTD_isError(got), "zstd decompress");
            out.resize(got);
            return out;
          }};
}

double MegabytesPerSecond(size_t bytes, double seconds) { return bytes / 1e6 / seconds; }

// Encodes the corpus once and returns the processor time taken; packed gets the streams.
double EncodeAll(const Codec& codec, const Corpus& corpus, std::vector<Bytes>& packed) {
  packed.resize(corpus.files.size());
  return Seconds([&] {
    for (size_t i = 0; i < corpus.files.size(); ++i) packed[i] = codec.encode(corpus.files[i]);
  });
}

// Decodes the streams (best of runs), checking every decoded file against the original.
bool MeasureDecode(const Codec& codec, const Corpus& corpus, const std::vector<Bytes>& packed,
                   Result& result) {
  bool intact = true;
  const double decode_time = BestSeconds([&] {
    for (size_t i = 0; i < corpus.files.size(); ++i) {
      if (codec.decode(packed[i], corpus.files[i].size()) != corpus.files[i]) intact = false;
    }
  });
  result.decode_mb_s = MegabytesPerSecond(corpus.total, decode_time);
  if (!intact) std::fprintf(stderr, "bench: %s did not give back the corpus\n", codec.name.c_str());
  return intact;
}

// Heap bytes in use, mapped blocks included (the window is one).
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

}  // namespace

int main() {
  Corpus corpus;
  for (bench::CorpusFile& file : bench::LoadCorpus()) {
    corpus.total += file.bytes.size();
    corpus.files.push_back(std::move(file.bytes));
  }
  std::printf("corpus: %zu files, %zu bytes\n\n", corpus.files.size(), corpus.total);
  std::printf("%-10s %12s %8s %12s %12s\n", "codec", "packed", "ratio", "encode MB/s", "decode MB/s");

  const Codec codecs[] = {Ours(1), Ours(3), Ours(5), Zlib(6), Zlib(9), Xz(9), Zstd(19)};
  constexpr size_t kCodecs = std::size(codecs);
  std::vector<Result> results(kCodecs);
  std::vector<std::vector<Bytes>> packed(kCodecs);
  std::vector<double> encode_time(kCodecs);
  for (size_t c = 0; c < kCodecs; ++c) encode_time[c] = EncodeAll(codecs[c], corpus, packed[c]);
  // The fast encoders again, round by round (the streams are the same each time).
  std::vector<Bytes> again;
  for (int run = 1; run < kFastEncodeRuns; ++run) {
    for (size_t c = 0; c < kCodecs; ++c) {
      if (encode_time[c] >= kFastEncodeSeconds) continue;
      encode_time[c] = std::min(encode_time[c], EncodeAll(codecs[c], corpus, again));
    }
  }
  bool intact = true;
  for (size_t c = 0; c < kCodecs; ++c) {
    const Codec& codec = codecs[c];
    Result& result = results[c];
    result.name = codec.name;
    for (const Bytes& p : packed[c]) result.packed += p.size();
    result.encode_mb_s = MegabytesPerSecond(corpus.total, encode_time[c]);
    // Our decoder is timed on the -m3 and -m5 streams; the others on their best setting.
    const bool decode = codec.name != "qel -m1" && codec.name != "zlib -6";
    if (decode) intact &= MeasureDecode(codec, corpus, packed[c], result);
    std::printf("%-10s %12zu %8.4f %12.2f", result.name.c_str(), result.packed,
                static_cast<double>(result.packed) / corpus.total, result.encode_mb_s);
    if (decode) {
      std::printf(" %12.2f\n", result.decode_mb_s);
    } else {
      std::printf(" %12s\n", "-");
    }
    std::fflush(stdout);
  }
  auto find = [&](const std::string& name) -> const Result& {
    return *std::find_if(results.begin(), results.end(), [&](const Result& r) { return r.name == name; });
  };
  const Result& m3 = find("qel -m3");
  const Result& m5 = find("qel -m5");
  const Result& gzip6 = find("zlib -6");
  const Result& gzip9 = find("zlib -9");
  const Result& xz9 = find("xz -9");
  const Result& zstd19 = find("zstd -19");
  std::printf("\nratios (target in brackets)\n");
  std::printf("decode speed  qel(-m5 stream) / zlib inflate   %6.3f  [>= 1, aim 1.5]\n",
              m5.decode_mb_s / gzip9.decode_mb_s);
  std::printf("decode speed  qel(-m3 stream) / zlib inflate   %6.3f\n", m3.decode_mb_s / gzip9.decode_mb_s);
  std::printf("decode speed  qel(-m5 stream) / xz             %6.3f\n", m5.decode_mb_s / xz9.decode_mb_s);
  std::printf("decode speed  qel(-m5 stream) / zstd           %6.3f\n", m5.decode_mb_s / zstd19.decode_mb_s);
  std::printf("size          qel -m5 / gzip -9                %6.3f  [<= 0.85]\n",
              static_cast<double>(m5.packed) / gzip9.packed);
  std::printf("size          qel -m5 / xz -9                  %6.3f  [<= 1.12]\n",
              static_cast<double>(m5.packed) / xz9.packed);
  std::printf("size          qel -m5 / zstd -19               %6.3f\n",
              static_cast<double>(m5.packed) / zstd19.packed);
  std::printf("size          qel -m3 / gzip -6                %6.3f\n",
              static_cast<double>(m3.packed) / gzip6.packed);
  std::printf("encode speed  qel -m3 / gzip -6                %6.3f  [>= 1]\n",
              m3.encode_mb_s / gzip6.encode_mb_s);

  Bytes none;
  const size_t before = HeapInUse();
  {
    Bytes out;
    MemoryIo io(none, out);
    LzDecoder decoder(&io);
    decoder.AllocateWindow();
    std::printf("decoder memory: %zu bytes (window 4194304 + input buffer 32768 = 4227072)\n",
                HeapInUse() - before);
  }
  return intact ? 0 : 1;
}
