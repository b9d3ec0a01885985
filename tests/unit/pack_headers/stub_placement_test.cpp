// Catches installers in which readers would not find the archive (or the module its
// translation table): stubs of 1 to 6 bytes, too large, or holding the marker.
#include <gtest/gtest.h>

#include "pack/sfx_stub.h"
#include "tests/unit/pack_headers/pack_failure.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

// Prefixes the given body with the header line the stub looks for, so the "table" and "table
// without its marker" cases differ only in whether that header is present.
Bytes Table(const std::string& body) {
  const std::string text = "***messages**\r\n" + body;
  return Bytes(text.begin(), text.end());
}

TEST(StubPlacement, Table) {
  const Bytes marker = {'Q', 'e', 'l', '!', 0x1A, 0x07, 0x00};
  // Places the seven marker bytes at offset 50 of a 100-byte module, giving 107 bytes with the
  // whole marker inside the stub.
  Bytes with_marker(100, 'M');
  with_marker.insert(with_marker.begin() + 50, marker.begin(), marker.end());
  struct Case {
    const char* what;
    Bytes module;
    std::optional<Bytes> table;
    bool accepted;
  } const cases[] = {
      {"no stub", {}, std::nullopt, true},
      {"6 bytes", Bytes(6, 'M'), std::nullopt, false},
      {"7 bytes", Bytes(7, 'M'), std::nullopt, true},
      {"largest", Bytes(0x80000 - 16, 'M'), std::nullopt, true},
      {"one byte more", Bytes(0x80000 - 15, 'M'), std::nullopt, false},
      {"marker inside", with_marker, std::nullopt, false},
      {"table", Bytes(100, 'M'), Table("00000000=\"x\"\r\n"), true},
      {"table without its marker", Bytes(100, 'M'), Bytes{'x', 'y'}, false},
      {"table too far", Bytes(523265, 'M'), Table(""), false},
      {"table holding the marker", Bytes(100, 'M'), Table(std::string(marker.begin(), marker.end())), false},
  };
  for (const Case& c : cases) {
    Bytes stub;
    // FailureCodeOf turns a thrown PackError into its exit code, so every case reads as accepted
    // or rejected without ending the loop; stub stays empty when the build throws.
    EXPECT_EQ(FailureCodeOf([&] { stub = BuildSfxStub(c.module, c.table); }) == Exit::Success, c.accepted) << c.what;
    if (c.accepted) {
      // An accepted stub is exactly the module followed by the table: for "table" that is 100 + 15
      // header bytes + 14 body bytes = 129.
      EXPECT_EQ(stub.size(), c.module.size() + (c.table ? c.table->size() : 0)) << c.what;
    }
  }
}

}  // namespace
}  // namespace pack
