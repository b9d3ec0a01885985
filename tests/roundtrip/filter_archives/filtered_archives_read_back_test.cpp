// Archives whose entries carry filters, written by `qel a` and read back by the module's
// reading core: x86 code (native E8/E8E9), a 24-bit bitmap (native RGB) and 16-bit sound
// that the interpreted word-delta program rebuilds. Catches definitions, programs or
// transforms the decoder does not undo, and filters that cost instead of paying.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/roundtrip/archive_roundtrip/qel_runner.h"

namespace qel_test {
namespace {

void PutU16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void PutU32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

template <typename T>
T Load(const std::string& b, size_t at) {
  T v{};
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// Real compiled x86 code: up to 400000 bytes of the largest executable section of this
// test's own ELF file.
std::string Code() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  const std::string elf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const uint64_t table = Load<uint64_t>(elf, 0x28);
  const uint16_t entry_size = Load<uint16_t>(elf, 0x3A), count = Load<uint16_t>(elf, 0x3C);
  uint64_t best_offset = 0, best_size = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = table + size_t{i} * entry_size;
    const uint64_t flags = Load<uint64_t>(elf, at + 8), offset = Load<uint64_t>(elf, at + 24),
                   size = Load<uint64_t>(elf, at + 32);
    constexpr uint64_t kExecutable = 4;
    if ((flags & kExecutable) && size > best_size) {
      best_offset = offset;
      best_size = size;
    }
  }
  return elf.substr(best_offset, std::min<uint64_t>(best_size, 400000));
}

// Stereo 16-bit ramps whose steps carry between the bytes of a sample.
std::string Wave() {
  constexpr uint32_t kFrames = 50000;
  std::string b(44 + 4 * kFrames, '\0');
  b.replace(0, 4, "RIFF");
  b.replace(8, 8, "WAVEfmt ");
  PutU32(b, 16, 16);
  PutU16(b, 20, 1);
  PutU16(b, 22, 2);
  PutU16(b, 32, 4);
  PutU16(b, 34, 16);
  b.replace(36, 4, "data");
  PutU32(b, 40, 4 * kFrames);
  for (uint32_t f = 0; f < kFrames; ++f) {
    PutU16(b, 44 + 4 * f, static_cast<uint16_t>(f * 0x1F3));
    PutU16(b, 46 + 4 * f, static_cast<uint16_t>(f * 0x2A7));
  }
  return b;
}

// A 24-bit bitmap of smooth gradients, 200 pixels by 150 lines.
std::string Bitmap() {
  constexpr uint32_t kWidth = 200, kLines = 150;
  std::string b(54 + 3 * kWidth * kLines, '\0');
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 10, 54);
  PutU32(b, 14, 40);
  PutU32(b, 18, kWidth);
  PutU16(b, 28, 24);
  for (uint32_t y = 0; y < kLines; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const size_t at = 54 + 3 * (y * kWidth + x);
      b[at] = static_cast<char>(x + y);
      b[at + 1] = static_cast<char>(2 * x + (x * y) % 7);
      b[at + 2] = static_cast<char>(3 * y + x / 3);
    }
  }
  return b;
}

TEST(FilteredArchivesReadBack, FilteredEntriesExtractExactlyAndPackSmaller) {
  const fs::path root = FreshFolder("qel-filtered-archives");
  WriteBytes(root / "in" / "code.bin", Code());
  WriteBytes(root / "in" / "sound.wav", Wave());
  WriteBytes(root / "in" / "picture.bmp", Bitmap());
  const auto input = TreeContents(root / "in");

  struct Variant {
    const char* archive;
    std::vector<std::string> options;
  };
  const Variant variants[] = {{"filtered.qel", {"-m3"}}, {"plain.qel", {"-m3", "--no-filters"}},
                              {"solid.qel", {"-m4", "-s"}},
                              // Definitions as PPM symbols after an escape.
                              {"ppm.qel", {"-m3", "--ppm", "6:8"}}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.archive);
    std::vector<std::string> args = {"a"};
    args.insert(args.end(), v.options.begin(), v.options.end());
    args.insert(args.end(), {v.archive, "-C", "in", "code.bin", "sound.wav", "picture.bmp"});
    const QelRun add = RunQel(args, root);
    ASSERT_EQ(add.exit_code, 0) << add.output;
    const QelRun test = RunQel({"t", v.archive}, root);
    EXPECT_EQ(test.exit_code, 0) << test.output;
    const std::string out = std::string("out-") + v.archive;
    const QelRun extract = RunQel({"x", "-o", out, v.archive}, root);
    ASSERT_EQ(extract.exit_code, 0) << extract.output;
    EXPECT_EQ(TreeContents(root / out), input);
  }
  // Each file on its own, so the gain of every filter kind shows.
  for (const char* file : {"code.bin", "sound.wav", "picture.bmp"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(RunQel({"a", "-m3", std::string("f-") + file + ".qel", "-C", "in", file}, root).exit_code, 0);
    ASSERT_EQ(RunQel({"a", "-m3", "--no-filters", std::string("p-") + file + ".qel", "-C", "in", file}, root).exit_code, 0);
    EXPECT_LT(fs::file_size(root / (std::string("f-") + file + ".qel")),
              fs::file_size(root / (std::string("p-") + file + ".qel")));
  }
}

}  // namespace
}  // namespace qel_test
