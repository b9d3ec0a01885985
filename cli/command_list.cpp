// `qel l`: walks the headers with the module's archive reader and prints one line per
// entry; the comment, when there is one, comes first. Every header is untrusted: names
// are printed from the reader's bounded buffers only.
#include <cinttypes>
#include <optional>
#include <cstdio>
#include <string>

#include "archive/archive_reader.h"
#include "cli/cli_arguments.h"
#include "cli/commands.h"
#include "cli/password_input.h"
#include "cli/reading_core.h"
#include "extract/extract_options.h"
#include "format/archive_format.h"
#include "format/exit_codes.h"
#include "pack/text_encoding.h"
#include "shell/error_state.h"
#include "ui/console/terminal_text.h"

using namespace qel_format;

namespace {

// Prefers the wide name when the header has the Unicode flag and a non-empty wide name. Otherwise
// the plain name is converted from the OEM code page.
std::string EntryName(const FileHeader& entry) {
  if (entry.Has(kUnicodeName) && entry.name_w[0] != 0) return pack::Utf16ToUtf8(entry.name_w);
  return pack::Utf16ToUtf8(pack::OemToUtf16(entry.name));
}

// Windows attribute bits as letters: folder, read-only, hidden, system, archive.
std::string AttributeLetters(const FileHeader& entry) {
  // The table's order fixes each letter's column. For example, attributes 0x21 (read-only and
  // archive) give ".R..A".
  const struct {
    uint32_t bit;
    char letter;
  } kLetters[] = {{0x10, 'D'}, {0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x20, 'A'}};
  std::string letters;
  for (const auto& l : kLetters) letters += (entry.attributes & l.bit) ? l.letter : '.';
  // A header marked as a folder shows 'D' even when attribute bit 0x10 is not set.
  if (entry.IsDirectory()) letters[0] = 'D';
  return letters;
}

std::string MethodName(const FileHeader& entry) {
  if (entry.method == kMethodStored) return "store";
  char text[16];
  // The method is shown relative to kMethodStored. For example, kMethodStored + 3 with unpack
  // version 29 prints "m3/v29", which fits the 16-byte buffer.
  std::snprintf(text, sizeof text, "m%d/v%d", entry.method - kMethodStored, entry.unpack_version);
  return text;
}

std::string FlagWords(const FileHeader& entry) {
  std::string words;
  const struct {
    uint16_t flag;
    const char* word;
  } kWords[] = {{kSolidEntry, "solid"},  {kEncrypted, "encrypted"}, {kSplitBefore, "split<"},
                {kSplitAfter, "split>"}, {kVersionedEntry, "version"}, {kUnicodeName, "unicode"},
                {kLarge, "large"},       {kHasExtTime, "exttime"}};
  for (const auto& w : kWords)
    if (entry.Has(w.flag)) words += std::string(words.empty() ? "" : ",") + w.word;
  return words.empty() ? "-" : words;
}

void PrintEntry(const FileHeader& entry) {
  const TimeRecord& t = entry.mod_time;
  // Sizes are printed as the header's full values, and the sub-second remainder is printed as
  // seven digits after the seconds.
  std::printf("%12" PRId64 " %12" PRId64 "  %04d-%02d-%02d %02d:%02d:%02d.%07d  %s  %-8s %-10s ",
              entry.full_unpacked_size, entry.full_packed_size, static_cast<int>(t.Year), static_cast<int>(t.Month),
              static_cast<int>(t.Day), static_cast<int>(t.Hour), static_cast<int>(t.Minute),
              static_cast<int>(t.Second), static_cast<int>(t.Remainder), AttributeLetters(entry).c_str(),
              MethodName(entry).c_str(), FlagWords(entry).c_str());
  const std::string name = EntryName(entry);
  // The name comes from the archive, so it goes through WriteTerminalText rather than straight to
  // printf.
  WriteTerminalText(stdout, name.data(), name.size(), false);
  std::printf("\n");
}

}  // namespace

int RunList(const CommandContext& context) {
  ArgumentCursor cursor(context.args);
  std::string archive;
  bool ask_password = false;
  std::optional<std::string> password_file;
  while (!cursor.Done()) {
    const std::string& arg = cursor.Peek();
    if (arg == "--help" || arg == "-h") {
      PrintUsage("l");
      return static_cast<int>(Exit::Success);
    }
    if (arg == "-p") {
      cursor.Take();
      ask_password = true;
    } else if (arg == "--password-file" || arg.rfind("--password-file=", 0) == 0) {
      std::string value;
      if (!cursor.TakeValue("--password-file", value)) return UsageError("l", "--password-file needs a file");
      password_file = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("l", "unknown option " + arg);
    } else if (archive.empty()) {
      archive = cursor.Take();
    } else {
      return UsageError("l", "one archive only");
    }
  }
  if (archive.empty()) return UsageError("l", "an archive is needed");

  InstallConsoleHost(true);
  // The error state is reset before the archive is opened, so CoreExitCode reports only this
  // listing.
  ResetErrorState();
  ExtractOptions options;
  if ((ask_password || password_file) && !TakePassword(password_file, options))
    return static_cast<int>(Exit::Fatal);
  if (!AddArchive(options, archive)) return UsageError("l", "archive name too long or not UTF-8");
  char name[MAX_NAME_UNITS];
  char16_t name_w[MAX_NAME_UNITS];
  // Copies the archive name that AddArchive stored into both a plain buffer and a wide buffer for
  // OpenArchive.
  options.NextArchiveName(name, name_w);

  ArchiveReader reader(&options);
  if (!reader.OpenArchive(name, name_w)) {
    // When opening fails without an error already recorded, the exit code becomes OpenFailed, so a
    // failed open never ends with success.
    if (CoreExitCode() == static_cast<int>(Exit::Success)) SetExitCode(Exit::OpenFailed);
    return CoreExitCode();
  }
  DynArray<uint8_t> comment;
  if (reader.LoadComment(comment)) {
    std::printf("Comment:\n");
    WriteTerminalText(stdout, reinterpret_cast<const char*>(comment.Items), static_cast<size_t>(comment.Count), true);
    std::printf("\n\n");
  }
  std::printf("%12s %12s  %-27s  %-5s  %-8s %-10s %s\n", "Size", "Packed", "Modified", "Attr", "Method", "Flags", "Name");
  int entries = 0;
  // Stops when the reader closes, when ReadNextHeader returns 0, or at the end block. After every
  // other block, file or not, SkipToNextBlock moves on to the next header.
  while (reader.IsOpen() && reader.ReadNextHeader() != 0) {
    if (reader.current_type == kFileBlock) {
      PrintEntry(reader.file_header);
      ++entries;
    } else if (reader.current_type == kEndBlock) {
      break;
    }
    reader.SkipToNextBlock();
  }
  // Prints "1 entry" for one file and "N entries" otherwise, adding ", solid archive" when the
  // reader found the archive to be solid.
  std::printf("%d entr%s%s\n", entries, entries == 1 ? "y" : "ies", reader.is_solid ? ", solid archive" : "");
  return CoreExitCode();
}
