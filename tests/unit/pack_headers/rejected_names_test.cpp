// Catches names the reader could not hold being written anyway: too long for its
// buffers, empty, or with a zero character that would cut the name short.
#include <gtest/gtest.h>

#include "pack/entry_name.h"
#include "tests/unit/pack_headers/pack_failure.h"

namespace pack {
namespace {

TEST(RejectedNames, LimitsOfEachForm) {
  struct Case {
    const char* what;
    std::u16string name;
    NameForm form;
    bool accepted;
  } const cases[] = {
      {"empty", u"", NameForm::kAuto, false},
      {"zero unit", std::u16string(u"a\0b", 3), NameForm::kAuto, false},
      {"1023 narrow bytes", std::u16string(1023, u'a'), NameForm::kAuto, true},
      {"1024 narrow bytes", std::u16string(1024, u'a'), NameForm::kAuto, false},
      {"1023 wide units", std::u16string(1023, u'\u4E00'), NameForm::kEncodedWide, true},
      {"1024 wide units", std::u16string(1024, u'\u4E00'), NameForm::kEncodedWide, false},
      {"1022 UTF-8 units", std::u16string(1022, u'a'), NameForm::kUtf8, true},
      {"1023 UTF-8 units", std::u16string(1023, u'a'), NameForm::kUtf8, false},
      {"UTF-8 over 4095 bytes", std::u16string(1400, u'\u4E00'), NameForm::kUtf8, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureCodeOf([&] { EncodeEntryName(c.name, c.form); }) == Exit::Success, c.accepted) << c.what;
  }
}

}  // namespace
}  // namespace pack
