// The archive comment, which carries the module's setup script: found as a "CMT" sub-block
// right after the main header, unpacked, and turned into narrow ANSI text.
#include "archive/archive_reader.h"
#include "format/archive_format.h"
#include "platform/memory.h"
#include "platform/strings.h"
#include "shell/error_state.h"
#include "unpack/crc32.h"

using namespace qel_format;

bool ArchiveReader::LoadComment(DynArray<uint8_t>& text) {
  if (!has_comment) return false;
  SavedFilePos saved(*this);
  if (main_header.Has(kMainOldComment)) {
    // The old form inside the main header gives no text; the block is still checked.
    SeekTo(static_cast<int64_t>(archive_start) + kFirstBlockOffset, FromStart);
    ReadNextHeader();
    return false;
  }
  SeekTo(static_cast<int64_t>(archive_start) + kMarkerSize + main_header.header_size, FromStart);
  return FindSubBlock("CMT") != 0 && DecodeCommentText(text) > 0;
}

int32_t ArchiveReader::DecodeCommentText(DynArray<uint8_t>& text) {
  const bool unicode = (sub_header.attributes & kSubBlockUnicodeText) != 0;
  if (!UnpackSubBlock(&text, nullptr)) return 0;
  if (!unicode) return text.Count;
  const int32_t units = text.Count / 2;
  DynArray<char16_t> wide(units + 1);
  BytesToWide(text.Items, wide.Items, static_cast<size_t>(units));
  wide[units] = 0;
  // Each UTF-16 unit becomes at most four ANSI bytes.
  text.Resize(4 * units + 1);
  WideToAnsi(wide.Items, reinterpret_cast<char*>(text.Items), static_cast<size_t>(4 * units) + 1);
  const int32_t length = static_cast<int32_t>(StrLen(reinterpret_cast<const char*>(text.Items)));
  text.Resize(length);
  return length;
}

char* ReadModuleComment(const char* module_path, uint32_t* length) {
  *length = 0;
  ResetErrorState();
  ArchiveReader reader(nullptr);
  DynArray<uint8_t> text;
  char* script = nullptr;
  if (reader.OpenArchive(module_path, nullptr) && reader.LoadComment(text)) {
    script = static_cast<char*>(MemAlloc(static_cast<size_t>(text.Count) + 1));
    if (script != nullptr) {
      MemCopyBlock(script, text.Items, static_cast<size_t>(text.Count));
      script[text.Count] = 0;
      *length = static_cast<uint32_t>(text.Count);
    }
  }
  return script;
}
