// libFuzzer target for the archive reader: the input is written to a file, walked header by
// header, its comment loaded, and then tested by the extraction driver (all data decoded and
// checked, nothing written). Any crash, hang, leak or out-of-bounds access shows up here.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "archive/archive_reader.h"
#include "extract/extract_options.h"
#include "extract/extraction_driver.h"
#include "platform/strings.h"
#include "shell/error_state.h"
#include "shell/run_state.h"
#include "tests/support/fuzz_entry.h"

void FuzzOneInput(const uint8_t* data, size_t size) {
  // A folder of its own, so that volume names derived from the input's name find nothing.
  static char folder[] = "/tmp/qel-header-fuzz-XXXXXX";
  static char path[sizeof folder + 8];
  static int descriptor = [] {
    if (mkdtemp(folder) == nullptr) abort();
    snprintf(path, sizeof path, "%s/input", folder);
    return open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
  }();
  if (descriptor < 0) abort();
  if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size)) abort();

  ResetErrorState();
  // Encrypted headers would otherwise ask for a password, and no answer ends the process.
  StrCopyBounded(SessionPassword, "fuzz", sizeof SessionPassword);
  {
    ArchiveReader reader(nullptr);
    if (!reader.OpenArchive(path, nullptr)) return;
    // Bounded like the driver's walk: every step moves forward, so this only guards the test.
    for (int headers = 0; headers < 4096 && reader.ReadNextHeader() != 0; headers++) reader.SkipToNextBlock();
    DynArray<uint8_t> comment;
    reader.LoadComment(comment);
  }
  ExtractOptions options;
  options.FileMasks.AddString("*", nullptr);
  options.AddArchiveName(path, nullptr);
  options.TestOnly = true;
  RunExtractionWith(options);
}
