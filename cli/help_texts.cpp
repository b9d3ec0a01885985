// What `qel --help` and `qel CMD --help` print.
#include <cstdio>

#include "cli/commands.h"
#include "format/exit_codes.h"
#include "pack/entry_packing.h"

namespace {

// The text for `qel`, `qel --help` and any command name PrintUsage does not know. Its exit-code
// list is the only place the numbers appear for users.
constexpr const char kOverview[] =
    "qel: archiver for the self-extracting installer module\n"
    "\n"
    "  qel a [options] ARCHIVE PATH...       create an archive (or an installer with --sfx)\n"
    "  qel sfx [MODULE] ARCHIVE INSTALLER    join an sfx module and an archive into an installer\n"
    "  qel x [-o DIR] [-y] [--no-prompt] ARCHIVE   extract with full paths\n"
    "  qel t ARCHIVE                         test every entry's CRC\n"
    "  qel l ARCHIVE                         list the entries\n"
    "\n"
    "qel CMD --help describes a command. Exit codes: 0 success, 1 warning, 2 fatal error\n"
    "or bad command line, 3 CRC failed, 5 write error, 6 open error, 8 out of memory,\n"
    "9 create error, 255 interrupted.\n";

// Describes the options ParseAdd accepts. The -m, --ppm, --sfx/--lang and --encrypt-headers rules
// it states are the ones ParseAdd checks after its loop.
constexpr const char kAdd[] =
    "qel a [options] ARCHIVE PATH...\n"
    "Creates ARCHIVE (an existing one is replaced once the new one is complete) from the\n"
    "PATHs; folders are taken with everything below them, in sorted order. Entry names\n"
    "are the paths as given, made relative (drive, root and \"..\" parts are removed).\n"
    "Below a folder, a link is stored as the file it leads to when that file lies in the\n"
    "same folder; links to folders, to other places or to nothing are passed over with\n"
    "a warning. ARCHIVE inside a packed folder is left out; ARCHIVE naming a PATH, the\n"
    "module, the table, the comment or the password file is refused.\n"
    "\n"
    "  -C DIR            take the PATHs relative to DIR\n"
    "  --comment FILE    archive comment (the setup script); UTF-8 or UTF-16 text is\n"
    "                    stored as UTF-16, other text as it is\n"
    "  --utf8-names      store every name in the UTF-8 form\n"
    "  --wide-names      store every name in the encoded wide form\n"
    "                    (default: plain names for ASCII, the encoded wide form otherwise)\n"
    "  -m0 .. -m5        store (-m0) or compress, fastest (-m1) to smallest (-m5);\n"
    "                    default -m3; files over 1 GiB are always stored\n"
    "                    (-m5 codes text-like files with PPM where that is smaller)\n"
    "  --ppm ORDER:MB    compress every file with PPM of this order (2..16, 19, 22 ..\n"
    "                    64) and model memory (1..256 MB, needed again to extract)\n"
    "  --no-filters      no filters (from -m3 on, x86 code, tables, 24-bit bitmaps\n"
    "                    and 16-bit sound are filtered where it makes them smaller)\n"
    "  -s                solid archive: compressed files form one continuous stream\n"
    "  --sfx MODULE      write MODULE first: the result is an installer (a signed\n"
    "                    module's signature is left out; sign the installer instead)\n"
    "  --sfx-default     the same with the qelsfx*.exe next to qel\n"
    "  --lang TABLE      with --sfx: a translation table placed after the module\n"
    "  -p                encrypt file data; the password is asked on the terminal\n"
    "  --password-file F encrypt file data with the first line of F as password\n"
    "                    (printable ASCII, at most 127 characters); every entry gets a\n"
    "                    random salt, so encrypted archives differ from run to run\n"
    "  --encrypt-headers with -p: encrypt names, comment and every other header too\n"
    "  -hp               the same as -p --encrypt-headers\n"
    "  --unpack-version V  29 or 36 (default): the readers the archive is for; with\n"
    "                    encryption it chooses the key derivation of that version\n"
    "\n"
    "Times are written as local time; SOURCE_DATE_EPOCH, when set, is the latest time\n"
    "written, and the same inputs always give the same bytes.\n";

// Printed after kAdd only when the build has no compressor, matching the store-level default set
// in ParseAdd.
constexpr const char kAddStoreOnly[] =
    "This build has no compressor: only -m0 (store) is available, and it is the default.\n";


// Describes the two-path and three-path forms that RunSfx tells apart by count.
constexpr const char kSfx[] =
    "qel sfx [--lang TABLE] [MODULE] ARCHIVE INSTALLER\n"
    "Writes MODULE, the translation table if given, then the archive found in ARCHIVE\n"
    "(an existing installer may serve as ARCHIVE) into INSTALLER. Without MODULE the one\n"
    "qelsfx*.exe next to qel is used. A signed module's signature is left out (it would\n"
    "not verify with an archive after it): sign the installer once it is built; qel and\n"
    "the installer still read the archive with the signature after it.\n";

// -y and --no-prompt appear here together, but RunReadingCommand refuses them in one command line.
constexpr const char kExtract[] =
    "qel x [-o DIR] [-y] [--no-prompt] [-p | --password-file F] ARCHIVE\n"
    "Extracts every entry with its path below DIR (default: the current folder).\n"
    "  -o DIR        destination folder\n"
    "  -y            answer yes to every question (replace existing files)\n"
    "  --no-prompt   never ask: existing files are kept\n"
    "  -p            ask for the password on the terminal\n"
    "  --password-file F   the password is the first line of F\n";

// Lists only the password options because test mode makes the parser refuse -o, -y and
// --no-prompt.
constexpr const char kTest[] =
    "qel t [-p | --password-file F] ARCHIVE\n"
    "Unpacks every entry without writing anything and checks its CRC.\n";

// Lists the columns that PrintEntry fills for each file header.
constexpr const char kList[] =
    "qel l [-p | --password-file F] ARCHIVE\n"
    "Lists name, size, packed size, modification time, attributes, method and flags.\n";

}  // namespace

// Each known command letter gets its own text. Anything else, including the empty string used by
// main, falls through to the overview.
void PrintUsage(const std::string& command) {
  if (command == "a") {
    std::fputs(kAdd, stdout);
    // The store-only note is added at print time, so the same kAdd text serves both kinds of
    // build.
    if (!pack::CompressionAvailable()) std::fputs(kAddStoreOnly, stdout);
  } else if (command == "sfx") {
    std::fputs(kSfx, stdout);
  } else if (command == "x") {
    std::fputs(kExtract, stdout);
  } else if (command == "t") {
    std::fputs(kTest, stdout);
  } else if (command == "l") {
    std::fputs(kList, stdout);
  } else {
    std::fputs(kOverview, stdout);
  }
}

// With a command this prints "qel a: MESSAGE" and "Try qel a --help."; with an empty command,
// "qel: MESSAGE" and "Try qel --help.". Every caller returns the Fatal exit code that comes back.
int UsageError(const std::string& command, const std::string& message) {
  std::fprintf(stderr, "qel%s%s: %s\nTry qel%s%s --help.\n", command.empty() ? "" : " ", command.c_str(),
               message.c_str(), command.empty() ? "" : " ", command.c_str());
  return static_cast<int>(Exit::Fatal);
}
