// Catches archives that look complete although a file changed between the scan and
// its packing: shrunk, grown or gone, stored or compressed, the run fails and neither
// the archive nor its temporary file is left behind.
#include <gtest/gtest.h>

#include <fstream>

#include "pack/create_archive.h"
#include "pack/entry_packing.h"
#include "tests/unit/pack_headers/pack_failure.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

TEST(SourcesChangedWhilePacked, RunFailsAndLeavesNothing) {
  struct Case {
    const char* what;
    uint64_t scanned_size;  // the size the scan saw; the file on disk holds 3 bytes
    bool removed;
    Exit exit_code;
  } const cases[] = {
      {"shrunk", 5, false, Exit::Fatal},
      {"grown", 2, false, Exit::Fatal},
      {"gone", 3, true, Exit::OpenFailed},
  };
  const fs::path folder = fs::temp_directory_path() / "qel-changed-while-packed";
  for (const int level : {kStoreLevel, CompressionAvailable() ? 3 : kStoreLevel}) {
    for (const Case& c : cases) {
      fs::remove_all(folder);
      fs::create_directories(folder);
      const fs::path source = folder / "f.txt";
      std::ofstream(source) << "abc";
      if (c.removed) fs::remove(source);
      InputItem item{source, u"f.txt", {}};
      item.meta.is_regular = true;
      item.meta.size = c.scanned_size;
      CreateOptions options;
      options.level = level;
      EXPECT_EQ(FailureCodeOf([&] { CreateArchive(folder / "out.qel", {item}, options, nullptr); }), c.exit_code)
          << c.what << level;
      size_t left = 0;
      for (const fs::directory_entry& entry : fs::directory_iterator(folder)) left += entry.path().filename() != "f.txt";
      EXPECT_EQ(left, 0u) << c.what << level;
    }
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace pack
