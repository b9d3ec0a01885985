// Real x86 code through the whole path: detection, transform, LZ with definitions and
// the decoder. Uses an executable from this machine when one is there (the test's own
// binary is x86 code too), so detection and offsets face real CALL patterns.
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

TEST(X86InputRestored, ExecutableRoundTripsWithCodeFiltersChosen) {
  std::vector<uint8_t> data = ReadFile("/proc/self/exe");
  ASSERT_GT(data.size(), size_t{100000});
  data.resize(std::min<size_t>(data.size(), 3u << 20));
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

}  // namespace
