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

}  // namespace bench
