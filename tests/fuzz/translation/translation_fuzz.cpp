// libFuzzer target for the translation table a module carries: the input is the module
// file, searched for the table, which is loaded and unescaped; then texts of both kinds
// are looked up and copied into buffers large and small, and in place. The file is
// outside input: any crash, hang, leak or out-of-bounds access shows up here.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/memory.h"
#include "platform/strings.h"
#include "shell/messages.h"
#include "tests/support/fuzz_entry.h"

namespace {

struct Lookup {
  const char* source;
  const char* context;
  char kind;
};

// Texts as the module asks for them: dialog texts under their template, messages alone.
constexpr Lookup kLookups[] = {
    {"Install", "STARTDLG", '$'},
    {"Cancel", "STARTDLG", '$'},
    {"", "STARTDLG", '$'},
    {"LTR", "LTR", '$'},
    {"CRC failed in %s", nullptr, 's'},
    {"", nullptr, 's'},
};

}  // namespace

void FuzzOneInput(const uint8_t* data, size_t size) {
  static char folder[] = "/tmp/qel-translation-fuzz-XXXXXX";
  static char path[sizeof folder + 8];
  static int descriptor = [] {
    if (mkdtemp(folder) == nullptr) abort();
    snprintf(path, sizeof path, "%s/module", folder);
    return open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
  }();
  if (descriptor < 0) abort();
  if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size)) abort();

  LoadMessageTable(path);
  ChooseReadingOrder();
  for (const Lookup& lookup : kLookups) {
    char large[kMessageBufferSize];
    char small[6];
    Translate(lookup.source, large, sizeof large, lookup.context, lookup.kind);
    Translate(lookup.source, small, sizeof small, lookup.context, lookup.kind);
    StrCopyBounded(large, lookup.source, sizeof large);
    Translate(large, large, sizeof large, lookup.context, lookup.kind);
  }
  MemFree(MessageTable.Data);
  MessageTable = MessageTableRecord{};
}
