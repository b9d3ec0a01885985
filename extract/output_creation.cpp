// Output creation with the overwrite decision. Names arrive already made safe by the driver;
// parent folders are made only after a first create attempt failed.
#include "extract/output_creation.h"

#include "extract/extract_options.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "shell/run_state.h"

namespace {

// Sticky answers of the run first (the setup script's Overwrite command, `qel`'s flags);
// with nothing set and no prompt to ask, an existing file is kept: it is never lost unasked.
bool ReplaceExistingFile(const ExtractOptions& options) {
  if (OverwriteAll) return true;
  if (SkipAllExisting) return false;
  return options.NoPrompts;
}

}  // namespace

bool CreateOutputFile(const ExtractOptions& options, DiskFile* output, const char* name, const char16_t* nameW,
                      bool* declined) {
  *declined = false;
  if (PathExists(name, nameW)) {
    if (!ReplaceExistingFile(options)) {
      *declined = true;
      return false;
    }
    // A read-only file must be writable before it can be replaced.
    ClearAttributes(name, nameW);
  }
  if (output != nullptr && output->CreateNew(name, nameW)) return true;
  ClearAttributes(name, nameW);
  CreateParentPath(name, nameW, true);
  return output != nullptr ? output->CreateNew(name, nameW) : RemoveFile(name, nameW);
}
