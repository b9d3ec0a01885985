// Real x86 code through the whole path: detection, transform, LZ with definitions and
// the decoder: the test's own x86-64 binary and, when installed, a 32-bit Windows DLL,
// so detection and offsets face real CALL and RIP-relative patterns.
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

TEST(X86InputRestored, ExecutableRoundTripsWithCodeFiltersChosen) {
  const std::vector<uint8_t> data = ReadFile("/proc/self/exe");
  ASSERT_GT(data.size(), size_t{100000});
  ExpectRoundTripWithCodeFilters(data, 3u << 20);
}

// A 32-bit Windows DLL (Wine's, installed with the benchmark corpus): its code section
// lies in the first megabyte.
TEST(X86InputRestored, WindowsDllRoundTripsWithCodeFiltersChosen) {
  const std::vector<uint8_t> data = ReadFile("/usr/lib/i386-linux-gnu/wine/i386-windows/user32.dll");
  if (data.empty()) GTEST_SKIP() << "Wine's user32.dll is not installed";
  ExpectRoundTripWithCodeFilters(data, 1u << 20);
}

}  // namespace
