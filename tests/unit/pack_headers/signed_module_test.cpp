// A signed module's certificate table cannot stay valid once an archive follows the
// module: it is cut from the module's end and its header entries cleared. Anything that
// is not such a table at the end of a well-formed header stays untouched, however the
// header lies about its offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pack/module_signature.h"

namespace {

constexpr size_t kPeOffset = 0x80;
constexpr size_t kOptional = kPeOffset + 4 + 20;

void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value, size_t count) {
  for (size_t i = 0; i < count; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A module of `body` bytes of headers and sections, then a certificate table of
// `table_size` bytes that the security entry points at; 32-bit or 64-bit layout.
std::vector<uint8_t> SignedModule(bool wide, size_t body, uint32_t table_size) {
  const size_t optional_size = wide ? 240 : 224;
  const size_t directories = kOptional + (wide ? 112 : 96);
  std::vector<uint8_t> module(body + table_size, 0xCC);
  for (size_t i = 0; i < kOptional + optional_size; ++i) module[i] = 0;
  module[0] = 'M';
  module[1] = 'Z';
  Put(module, 0x3C, kPeOffset, 4);
  Put(module, kPeOffset, 0x00004550, 4);
  Put(module, kPeOffset + 4 + 16, static_cast<uint32_t>(optional_size), 2);
  Put(module, kOptional, wide ? 0x20B : 0x10B, 2);
  Put(module, kOptional + 64, 0x12345678, 4);  // checksum
  Put(module, directories - 4, 16, 4);          // number of directories
  Put(module, directories + 4 * 8, static_cast<uint32_t>(body), 4);
  Put(module, directories + 4 * 8 + 4, table_size, 4);
  return module;
}

uint32_t Get(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(SignedModule, CertificateTableAtTheEndIsTakenOut) {
  for (bool wide : {false, true}) {
    std::vector<uint8_t> module = SignedModule(wide, 0x400, 0x218);
    ASSERT_TRUE(pack::DropModuleSignature(module)) << wide;
    EXPECT_EQ(module.size(), 0x400u);
    const size_t entry = kOptional + (wide ? 112 : 96) + 4 * 8;
    EXPECT_EQ(Get(module, entry), 0u);
    EXPECT_EQ(Get(module, entry + 4), 0u);
    EXPECT_EQ(Get(module, kOptional + 64), 0u) << "checksum cleared";
    EXPECT_EQ(module[0x3FF], 0xCC) << "the sections stay";
  }
}

TEST(SignedModule, EverythingElseStaysAsItIs) {
  struct Case {
    const char* what;
    std::vector<uint8_t> module;
  };
  std::vector<Case> cases;
  cases.push_back({"unsigned", SignedModule(false, 0x400, 0)});
  {
    std::vector<uint8_t> m = SignedModule(false, 0x400, 0x100);
    m.push_back(0);  // a table that does not end the file
    cases.push_back({"table not at the end", m});
  }
  {
    // A "table" said to start inside the headers and run to the end would take them.
    std::vector<uint8_t> m = SignedModule(false, 0x400, 0x100);
    Put(m, kOptional + 96 + 4 * 8, 0x10, 4);
    Put(m, kOptional + 96 + 4 * 8 + 4, 0x4F0, 4);
    cases.push_back({"table over the headers", m});
  }
  {
    std::vector<uint8_t> m = SignedModule(false, 0x400, 0x100);
    Put(m, 0x3C, 0xFFFFFFF0, 4);
    cases.push_back({"PE offset past the end", m});
  }
  {
    std::vector<uint8_t> m = SignedModule(false, 0x400, 0x100);
    Put(m, kOptional - 4, 0xFFFF, 2);  // optional header size past the end
    cases.push_back({"optional header past the end", m});
  }
  {
    std::vector<uint8_t> m = SignedModule(false, 0x400, 0x100);
    Put(m, kOptional + 92, 4, 4);
    cases.push_back({"no security directory", m});
  }
  {
    std::vector<uint8_t> m = SignedModule(false, 0x400, 0x100);
    Put(m, kOptional, 0x107, 2);
    cases.push_back({"unknown optional header", m});
  }
  cases.push_back({"text file", std::vector<uint8_t>{'n', 'o', 't', 'e', 's'}});
  cases.push_back({"empty", {}});
  for (Case& c : cases) {
    const std::vector<uint8_t> before = c.module;
    EXPECT_FALSE(pack::DropModuleSignature(c.module)) << c.what;
    EXPECT_EQ(c.module, before) << c.what;
  }
}

}  // namespace
