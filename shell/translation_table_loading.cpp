// Loading the translation table appended to the module file. The file is outside input:
// the scan is bounded (64 blocks), the table is bounded (64 KB), and nothing is reported.
#include "platform/disk_file.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "shell/messages.h"
#include "shell/run_state.h"

namespace {

// Scan geometry: blocks of this size overlapping by kScanOverlap bytes, at most
// kScanBlocks of them, so a table is found only within the first 523,264 bytes.
constexpr uint32_t kScanBlockSize = 8192;
constexpr int32_t kScanOverlap = 16;
constexpr int kScanBlocks = 64;
constexpr uint32_t kTableMaxSize = 65536;
constexpr uint32_t kTableSlack = 1024;

bool TableMarkerAt(const uint8_t* p) {
  // Two asterisks tested apart from the rest, so the module's own literal never matches.
  return p[0] == '*' && p[1] == '*' && MemCompareBlock(p + 2, "*messages***", 11) == 0;
}

bool ArchiveMarkerAt(const uint8_t* p) {
  // First two bytes apart from the rest, so the module does not hold the whole marker.
  return p[0] == 'Q' && p[1] == 'e' && MemCompareBlock(p + 2, "l!\x1A\x07", 4) == 0;
}

// Offset of the table in the file, or -1 (none, or the archive comes first).
int64_t FindTable(DiskFile& file) {
  uint8_t block[kScanBlockSize];
  for (int n = 0; n < kScanBlocks; n++) {
    int64_t start = file.Position();
    int32_t count = file.ReadBlock(block, sizeof block);
    if (start < 0 || count < kScanOverlap) return -1;
    for (int32_t i = 0; i <= count - kScanOverlap; i++) {
      if (TableMarkerAt(block + i)) return start + i;
      if (ArchiveMarkerAt(block + i)) return -1;
    }
    if (!file.SeekQuiet(start + count - kScanOverlap, FromStart)) return -1;
  }
  return -1;
}

char Unescaped(char letter) {
  switch (letter) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
  }
}

// Unescapes in place; line ends become kTableLineEnd. Returns the new size.
int32_t Unescape(char* text, int32_t size) {
  int32_t out = 0;
  for (int32_t in = 0; in < size && text[in] != 0; in++) {
    char c = text[in];
    if (c == '\\' && in + 1 < size && Unescaped(text[in + 1]) != 0) {
      text[out++] = Unescaped(text[++in]);
    } else {
      text[out++] = (c == '\r' || c == '\n') ? kTableLineEnd : c;
    }
  }
  text[out] = 0;
  return out;
}

}  // namespace

void LoadMessageTable(const char* fileName) {
  char path[MAX_NAME_UNITS];
  if (NamePart(fileName) == fileName) {
    DirectoryPart(ModulePath, path);
    if (StrLen(path) + StrLen(fileName) >= sizeof path) return;
    StrAppend(path, fileName);
  } else {
    StrCopyBounded(path, fileName, sizeof path);
  }
  DiskFile file;
  file.ReportErrors = false;
  if (!file.OpenExisting(path, nullptr)) return;
  int64_t found = FindTable(file);
  if (found < 0 || !file.SeekQuiet(found, FromStart)) return;
  char* data = static_cast<char*>(MemAlloc(kTableMaxSize + kTableSlack));
  if (data == nullptr) return;
  int32_t count = file.ReadBlock(data, kTableMaxSize);
  if (count < 0) count = 0;
  data[count] = 0;
  MessageTable.Size = Unescape(data, count);
  MessageTable.Data = data;
}

void ChooseReadingOrder() {
  if (ModuleHasDialog("RTL")) {
    MessageTable.RightToLeft = true;
    return;
  }
  char order[kMessageBufferSize];
  Translate("LTR", order, sizeof order, "LTR", '$');
  MessageTable.RightToLeft = StrCompare(order, "RTL") == 0;
}
