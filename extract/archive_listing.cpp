// The listing walk: headers only, no data is read. Names are shown as decoded from the
// archive, converted to UTF-8 for the terminal; nothing here touches the destination.
#include "extract/archive_listing.h"

#include "archive/archive_reader.h"
#include "archive/volume_switch.h"
#include "extract/extract_options.h"
#include "format/archive_format.h"
#include "platform/strings.h"
#include "shell/error_state.h"

using namespace qel_format;

namespace {

// Picks the wide name when the header carries kUnicodeName; otherwise the stored name goes OEM to
// ANSI to wide. Either way the result is converted to UTF-8 into a buffer of four bytes per name
// unit.
void Utf8Name(const FileHeader& header, char (&utf8)[4 * MAX_NAME_UNITS]) {
  char16_t wide[MAX_NAME_UNITS];
  if (header.Has(kUnicodeName)) {
    WStrCopyBounded(wide, header.name_w, MAX_NAME_UNITS);
  } else {
    char ansi[MAX_NAME_UNITS];
    OemToAnsi(header.name, ansi);
    AnsiToWide(ansi, wide, MAX_NAME_UNITS);
  }
  WideToUtf8(wide, utf8, sizeof utf8);
}

}  // namespace

// The options record here carries only the password, which the reader needs for encrypted headers.
// False is returned only when the archive cannot be opened; a damaged header still gives true with
// `damaged` set.
bool ListArchiveEntries(const char* archive_name, const char* password, EntryListener& listener,
                        ArchiveSummary* summary) {
  ResetErrorState();
  ExtractOptions options;
  if (password != nullptr) StrCopyBounded(options.Password, password, sizeof options.Password);
  ArchiveReader reader(&options);
  if (!reader.OpenArchive(archive_name, nullptr)) return false;
  ArchiveSummary result;
  result.is_solid = reader.is_solid;
  result.has_comment = reader.has_comment;
  result.headers_encrypted = reader.headers_encrypted;
  while (reader.IsOpen() && reader.ReadNextHeader() != 0) {
    if (reader.current_type == kEndBlock) {
      // After switching volumes, the reader seeks back to block_start so that the next
      // ReadNextHeader starts from there.
      if (!reader.end_header.Has(kEndNextVolume) || !SwitchToNextVolume(reader, nullptr)) break;
      reader.SeekTo(reader.block_start, FromStart);
      continue;
    }
    // Entries continued from an earlier volume are skipped, so a split file is reported and
    // counted once, in the volume where it starts.
    if (reader.current_type == kFileBlock && !reader.file_header.Has(kSplitBefore)) {
      reader.MapHostAttributes();
      char utf8[4 * MAX_NAME_UNITS];
      Utf8Name(reader.file_header, utf8);
      listener.OnEntry(reader.file_header, utf8);
      result.entries++;
    }
    // Every block that is not an end block is skipped here, including non-file blocks and entries
    // that were not reported.
    reader.SkipToNextBlock();
  }
  result.damaged = reader.broken_header;
  if (summary != nullptr) *summary = result;
  return true;
}
