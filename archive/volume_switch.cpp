// The volume switch. The new file is untrusted like any archive: it must pass the locate
// checks, and a continuation header that cannot be found ends the transfer instead of
// letting stale sizes drive further reads.
#include "archive/volume_switch.h"

#include "archive/archive_reader.h"
#include "archive/data_pipeline.h"
#include "archive/report_message.h"
#include "archive/volume_names.h"
#include "format/archive_format.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "shell/error_state.h"
#include "shell/messages.h"
#include "shell/ui_host.h"

using namespace qel_format;

bool SwitchToNextVolume(ArchiveReader& reader, DataPipeline* pipeline) {
  // Captured before the switch, because reading the next volume's header replaces current_type and
  // the header records.
  const uint32_t continued_type = reader.current_type;
  const bool entry_block = continued_type == kFileBlock || continued_type == kSubBlock;
  const FileHeader& continued = continued_type == kSubBlock ? reader.sub_header : reader.file_header;
  const bool split = entry_block && continued.Has(kSplitAfter);
  // The packed CRC is checked only for a split entry of unpack version 20 or later whose stored
  // CRC is not all ones; a mismatch is reported, but the switch still goes on.
  if (pipeline != nullptr && split && continued.unpack_version >= 20 && continued.data_crc != 0xFFFFFFFFu &&
      ~pipeline->packed_crc != continued.data_crc)
    ReportError(GetMessage(MsgPackedCrcFailed), continued.name);

  // Position and both names are saved before CloseFile, so that a failed open can reopen the
  // previous volume and seek back to where it was.
  const int64_t position = reader.Position();
  char previous[MAX_NAME_UNITS];
  char16_t previous_wide[MAX_NAME_UNITS];
  StrCopyBounded(previous, reader.Name, sizeof previous);
  WStrCopyBounded(previous_wide, reader.NameW, MAX_NAME_UNITS);
  reader.CloseFile();

  const bool old_numbering = !reader.main_header.Has(kMainNewNumbering);
  char next[MAX_NAME_UNITS];
  StrCopyBounded(next, previous, sizeof next);
  NextVolumeName(next, sizeof next, old_numbering);
  bool opened = reader.OpenExisting(next, nullptr);
  // Under new numbering, a missing volume is retried once by the old rule, starting again from the
  // previous name.
  if (!opened && !old_numbering) {
    char alternative[MAX_NAME_UNITS];
    StrCopyBounded(alternative, previous, sizeof alternative);
    NextVolumeName(alternative, sizeof alternative, true);
    opened = reader.OpenExisting(alternative, nullptr);
  }
  if (!opened) {
    ReportMessage(MsgVolumeAbsent);
    // The wide name is passed only when it is not empty.
    reader.OpenExisting(previous, previous_wide[0] != 0 ? previous_wide : nullptr);
    reader.SeekTo(position, FromStart);
    return false;
  }

  reader.RequireArchive(true);
  char line[kFormatLimit];
  FormatText(line, GetMessage(MsgExtractingFrom), NamePart(reader.Name));
  LogText(line);

  // A split entry searches for the next block of the same type; anything else just reads the next
  // header. Zero means no header was found.
  const int32_t found = split ? reader.FindBlockOfType(static_cast<uint8_t>(continued_type)) : reader.ReadNextHeader();
  const FileHeader& renewed = continued_type == kSubBlock ? reader.sub_header : reader.file_header;
  if (found != 0 && reader.current_type == kFileBlock) {
    reader.MapHostAttributes();
    reader.SeekTo(reader.data_start, FromStart);
  }
  if (pipeline != nullptr) {
    // With no header, or a block that is not an entry, packed_left becomes 0 and the transfer ends
    // instead of running on stale sizes. packed_crc restarts at all ones for the next volume's
    // check.
    const bool continues = found != 0 && entry_block;
    pipeline->continues_in_next_volume = continues && renewed.Has(kSplitAfter);
    pipeline->packed_left = continues ? renewed.full_packed_size : 0;
    pipeline->archive_size = reader.Length();
    pipeline->packed_read = 0;
    pipeline->packed_crc = 0xFFFFFFFFu;
  }
  return true;
}
