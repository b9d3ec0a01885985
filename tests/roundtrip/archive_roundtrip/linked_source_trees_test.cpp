// Catches links in a packed tree that stop the run or carry in what lies elsewhere: a
// link leading nowhere is passed over with a warning, a file link is stored as its file
// only while that file lies inside the packed folder, folder links are never followed.
#include <gtest/gtest.h>

#include "qel_runner.h"

namespace qel_test {
namespace {

struct Link {
  const char* path;
  std::string target;
  bool stored;
};

TEST(LinkedSourceTrees, LinksAreStoredOnlyWhenTheyStayInside) {
  const fs::path root = FreshFolder("linked-tree");
  WriteBytes(root / "src" / "a.txt", "a");
  WriteBytes(root / "src" / "sub" / "s.txt", "s");
  WriteBytes(root / "elsewhere" / "secret.txt", "secret");
  const Link links[] = {
      {"src/same-folder.txt", "a.txt", true},
      {"src/sub/up-and-back.txt", "../../src/a.txt", true},
      {"src/outside.txt", "../elsewhere/secret.txt", false},
      {"src/absolute-outside.txt", (root / "elsewhere" / "secret.txt").string(), false},
      {"src/dangling.txt", "nowhere.txt", false},
      {"src/itself.txt", "itself.txt", false},
      {"src/folder-link", "sub", false},
      {"src/loop", "..", false},
  };
  for (const Link& link : links) fs::create_symlink(link.target, root / link.path);

  const QelRun add = RunQel({"a", "out.qel", "src"}, root);
  EXPECT_EQ(add.exit_code, 1) << add.output;
  ASSERT_EQ(RunQel({"x", "-o", "x", "out.qel"}, root).exit_code, 0);
  const std::map<std::string, std::string> tree = TreeContents(root / "x");
  for (const Link& link : links) {
    EXPECT_EQ(tree.count(link.path) + tree.count(std::string(link.path) + "/"), link.stored ? 1u : 0u) << link.path;
    if (!link.stored) {
      EXPECT_NE(add.output.find(fs::path(link.path).filename().string()), std::string::npos) << add.output;
    }
  }
  EXPECT_EQ(tree.at("src/same-folder.txt"), "a");
  EXPECT_EQ(tree.at("src/sub/s.txt"), "s");
}

TEST(LinkedSourceTrees, LinkNamedOnTheCommandLineIsFollowed) {
  const fs::path root = FreshFolder("linked-argument");
  WriteBytes(root / "elsewhere" / "secret.txt", "secret");
  fs::create_symlink("elsewhere/secret.txt", root / "named.txt");
  const QelRun add = RunQel({"a", "out.qel", "named.txt"}, root);
  EXPECT_EQ(add.exit_code, 0) << add.output;
  ASSERT_EQ(RunQel({"x", "-o", "x", "out.qel"}, root).exit_code, 0);
  EXPECT_EQ(TreeContents(root / "x"), (std::map<std::string, std::string>{{"named.txt", "secret"}}));
}

}  // namespace
}  // namespace qel_test
