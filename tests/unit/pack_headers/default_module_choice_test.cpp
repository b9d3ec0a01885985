// Catches a default sfx module picked by guesswork: only a single qelsfx*.exe next to
// the program is taken; none or several is an error that asks for a name.
#include <gtest/gtest.h>

#include <fstream>

#include "pack/sfx_stub.h"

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

  PackFailure none;
  EXPECT_FALSE(DefaultModuleNextTo(program, none));
  EXPECT_EQ(none.exit_code, Exit::OpenFailed);

  std::ofstream(folder / "qelsfx.exe").put('m');
  PackFailure one;
  EXPECT_EQ(DefaultModuleNextTo(program, one), folder / "qelsfx.exe");
  EXPECT_FALSE(one.Failed());

  std::ofstream(folder / "qelsfx64.exe").put('m');
  PackFailure two;
  EXPECT_FALSE(DefaultModuleNextTo(program, two));
  EXPECT_TRUE(two.Failed());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace pack
