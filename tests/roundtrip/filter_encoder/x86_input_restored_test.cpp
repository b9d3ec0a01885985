// Real x86 code through the whole path: detection, transform, LZ with definitions and
// the decoder: 32- and 64-bit Windows DLLs, so detection and offsets face real CALL and
// RIP-relative patterns.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pack/filter_detection.h"
#include "tests/roundtrip/filter_encoder/filter_round_trip.h"

namespace {

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectRoundTripWithCodeFilters(std::vector<uint8_t> data, size_t limit) {
  data.resize(std::min(data.size(), limit));
  const pack::FilteredEntry entry = pack::FilterEntry(data.data(), data.size());
  bool code_filter = false;
  for (const pack::FilterRun& run : pack::ChooseFilterRuns(data.data(), data.size())) {
    code_filter |= run.kind == pack::FilterKind::kE8 || run.kind == pack::FilterKind::kE8E9;
  }
  EXPECT_TRUE(code_filter);
  EXPECT_FALSE(entry.definitions.empty());
  const std::vector<uint8_t> unpacked = DecodeStream(PackFiltered(entry), data.size());
  EXPECT_TRUE(unpacked == data);
}

// Wine's DLLs (installed with the benchmark corpus): their code sections lie in the first
// megabyte. A fixed file, not this test's own binary, whose code share moves with every
// build of the test.
TEST(X86InputRestored, WindowsDllsRoundTripWithCodeFiltersChosen) {
  for (const char* path : {"/usr/lib/i386-linux-gnu/wine/i386-windows/user32.dll",
                           "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/user32.dll"}) {
    SCOPED_TRACE(path);
    const std::vector<uint8_t> data = ReadFile(path);
    if (data.empty()) GTEST_SKIP() << path << " is not installed";
    ExpectRoundTripWithCodeFilters(data, 1u << 20);
  }
}

}  // namespace
