// The fixed benchmark corpus (listed in README.md): Wine's 32- and 64-bit DLLs as the
// code part and mingw-w64 headers as the text part, all installed by .ci/install-deps.
#pragma once
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace bench {

enum class CorpusPart { kCode, kText };

struct CorpusFile {
  std::string path;
  CorpusPart part;
  Bytes bytes;
};

// Every corpus file in its fixed order; exits the benchmark when one is missing.
std::vector<CorpusFile> LoadCorpus();

// The files of one part, in the corpus order.
std::vector<CorpusFile> LoadCorpus(CorpusPart part);

// One installed file whole; exits the benchmark when it is missing.
Bytes ReadCorpusFile(const std::string& path);

// The size of all the files together.
size_t CorpusBytes(const std::vector<CorpusFile>& files);

}  // namespace bench
