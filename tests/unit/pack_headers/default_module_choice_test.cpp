// Catches a default sfx module picked by guesswork: only a single qelsfx*.exe next to
// the program is taken; none or several is an error that asks for a name.
#include <gtest/gtest.h>

#include <fstream>

#include "pack/sfx_stub.h"
#include "tests/unit/pack_headers/pack_failure.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

TEST(DefaultModuleChoice, OnlyAnUnambiguousModuleIsTaken) {
  const fs::path folder = fs::temp_directory_path() / "qel-writer-default-module";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path program = folder / "qel";
  std::ofstream(program).put('q');
  std::ofstream(folder / "readme.txt").put('r');

  EXPECT_EQ(FailureCodeOf([&] { DefaultModuleNextTo(program); }), Exit::OpenFailed);

  std::ofstream(folder / "qelsfx.exe").put('m');
  EXPECT_EQ(DefaultModuleNextTo(program), folder / "qelsfx.exe");

  std::ofstream(folder / "qelsfx64.exe").put('m');
  EXPECT_NE(FailureCodeOf([&] { DefaultModuleNextTo(program); }), Exit::Success);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace pack
