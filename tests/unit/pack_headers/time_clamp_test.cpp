// Catches times that escape the SOURCE_DATE_EPOCH bound or a malformed bound taken as
// some number.
#include <gtest/gtest.h>

#include "pack/source_time.h"
#include "pack/pack_error.h"

namespace pack {
namespace {

TEST(TimeClamp, ClampKeepsEarlierAndBoundsLater) {
  EXPECT_EQ(ClampTime({100, 5}, 200).seconds, 100);
  EXPECT_EQ(ClampTime({100, 5}, 200).nanoseconds, 5u);
  EXPECT_EQ(ClampTime({300, 5}, 200).seconds, 200);
  EXPECT_EQ(ClampTime({300, 5}, 200).nanoseconds, 0u);
  EXPECT_EQ(ClampTime({200, 1}, 200).nanoseconds, 0u);  // a fraction past the bound is later
  EXPECT_EQ(ClampTime({300, 5}, std::nullopt).seconds, 300);
}

// The number a value gives, or the code of the failure it raises. The result is made
// inside the try, not assigned to a variable outside it across the throw: the 32-bit
// Windows build was seen to show such a variable holding the previous case's value.
struct Parsed {
  std::optional<int64_t> value;
  Exit code;
};

Parsed Parse(const char* text) {
  try {
    return {ParseSourceDateEpoch(text), Exit::Success};
  } catch (const PackError& failure) {
    return {std::nullopt, failure.ExitCode()};
  }
}

TEST(TimeClamp, SourceDateEpochParsing) {
  struct Case {
    const char* value;
    std::optional<int64_t> parsed;
    bool failed;
  } const cases[] = {
      {nullptr, std::nullopt, false}, {"", std::nullopt, false},       {"0", 0, false},
      {"1700000000", 1700000000, false}, {"-5", std::nullopt, true},     {"12a", std::nullopt, true},
      {" 1", std::nullopt, true},     {"1234567890123456789", std::nullopt, true},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.value);
    EXPECT_EQ(parsed.code != Exit::Success, c.failed) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(parsed.value, c.parsed) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace
}  // namespace pack
