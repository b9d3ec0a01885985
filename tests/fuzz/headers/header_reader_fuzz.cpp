// libFuzzer target for the archive reader: the input is written to a file and walked the
// way the extraction driver does (locate, read every header, load the comment). Any crash,
// hang, leak or out-of-bounds access in header handling shows up here.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "archive/archive_reader.h"
#include "platform/strings.h"
#include "shell/error_state.h"
#include "shell/run_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char path[] = "/tmp/qel-header-fuzz-XXXXXX";
  static int descriptor = mkstemp(path);
  if (descriptor < 0) abort();
  if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size)) abort();

  ResetErrorState();
  // Encrypted headers would otherwise ask for a password, and no answer ends the process.
  StrCopyBounded(SessionPassword, "fuzz", sizeof SessionPassword);
  ArchiveReader reader(nullptr);
  if (!reader.OpenArchive(path, nullptr)) return 0;
  // Bounded like the driver's walk: every step moves forward, so this only guards the test.
  for (int headers = 0; headers < 4096 && reader.ReadNextHeader() != 0; headers++) reader.SkipToNextBlock();
  DynArray<uint8_t> comment;
  reader.LoadComment(comment);
  return 0;
}
