// Per-archive and per-entry extraction. Entry names are untrusted: both the narrow and the
// wide form are neutralised before any file is opened, and an output survives only when
// its CRC and its size match the header.
#include <new>

#include "extract/extraction_driver.h"

#include "archive/archive_reader.h"
#include "archive/data_pipeline.h"
#include "archive/password_request.h"
#include "archive/volume_switch.h"
#include "crypt/secure_wipe.h"
#include "extract/extract_options.h"
#include "extract/output_creation.h"
#include "format/archive_format.h"
#include "platform/disk_file.h"
#include "platform/file_system.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/strings.h"
#include "shell/error_state.h"
#include "shell/messages.h"
#include "shell/ui_host.h"
#include "unpack/lz_decoder.h"

using namespace qel_format;

namespace {

// Outputs below this size are preallocated whenever their data is plausible; larger ones
// only when the archive really holds their packed data.
constexpr int64_t kPreallocateAlways = 100000000;
// No decoder expands data by more than this; a larger claimed size is not preallocated.
constexpr int64_t kMaxExpansion = 2048;

struct Extractor {
  explicit Extractor(ExtractOptions& run_options) : options(run_options), Decoder(&Pipeline) {}
  ~Extractor() { SecureWipe(Password, sizeof Password); }

  ExtractOptions& options;
  DataPipeline Pipeline;
  LzDecoder Decoder;
  char ArchiveName[MAX_NAME_UNITS] = {};
  char16_t ArchiveNameW[MAX_NAME_UNITS] = {};
  char Password[kPasswordSize] = {};
  char DestName[MAX_NAME_UNITS] = {};
  char16_t DestNameW[MAX_NAME_UNITS] = {};
  int32_t TotalFileCount = 0;
  bool SignatureFound = false;
};

const char16_t* WideOrNull(const char16_t* name) { return name[0] != 0 ? name : nullptr; }

bool KnownDecoderVersion(uint8_t version) { return version == kDecoderVersionA || version == kDecoderVersionB; }

// The entry's names as they will be used on disk, each form neutralised on its own, since
// either may be the one the system sees. False when nothing usable is left, or when a form
// grew past its buffer: cut short, it could end in a component that was never checked.
bool SafeEntryNames(FileHeader& entry, char (&name)[MAX_NAME_UNITS], char16_t (&nameW)[MAX_NAME_UNITS]) {
  StrCopyBounded(name, entry.name, sizeof name);
  nameW[0] = 0;
  if (entry.Has(kUnicodeName)) {
    WStrCopyBounded(nameW, entry.name_w, MAX_NAME_UNITS);
    // A wide form with nothing left is empty and leaves the narrow form to be used.
    if (!MakeSafeEntryNameW(nameW, MAX_NAME_UNITS) && nameW[0] != 0) return false;
    char converted[MAX_NAME_UNITS];
    if (nameW[0] != 0 && WideToAnsi(nameW, converted, sizeof converted) && NameIsAcceptable(converted))
      StrCopyBounded(name, converted, sizeof name);
  }
  return MakeSafeEntryName(name, sizeof name);
}

// False when the destination and the name do not fit one name buffer: a name cut short
// could end in a different component than the one that was checked.
bool ComposeDestination(Extractor& x, const FileHeader& entry, const char* name, const char16_t* nameW) {
  const ExtractOptions& options = x.options;
  StrCopyBounded(x.DestName, options.ExtractPath, sizeof x.DestName);
  const size_t used = StrLen(x.DestName);
  bool whole = StrCopyBounded(x.DestName + used, name, sizeof x.DestName - used);
  x.DestNameW[0] = 0;
  if (entry.Has(kUnicodeName) && nameW[0] != 0) {
    if (options.ExtractPathW[0] != 0)
      WStrCopyBounded(x.DestNameW, options.ExtractPathW, MAX_NAME_UNITS);
    else
      AnsiToWide(options.ExtractPath, x.DestNameW, MAX_NAME_UNITS);
    const size_t used_w = WStrLen(x.DestNameW);
    whole = WStrCopyBounded(x.DestNameW + used_w, nameW, MAX_NAME_UNITS - used_w) && whole;
  }
  return whole;
}

void ExtractFolder(Extractor& x, ArchiveReader& reader) {
  const FileHeader& entry = reader.file_header;
  x.TotalFileCount++;
  const char16_t* nameW = WideOrNull(x.DestNameW);
  bool made = MakeDirectory(x.DestName, nameW, entry.attributes);
  bool exists = false;
  if (!made) {
    exists = PathExists(x.DestName, nameW);
    if (exists && !IsDirectoryAttr(GetAttributes(x.DestName, nameW))) {
      bool declined = false;
      CreateOutputFile(x.options, nullptr, x.DestName, nameW, &declined);
      exists = false;
    }
    CreateParentPath(x.DestName, nameW, true);
    made = MakeDirectory(x.DestName, nameW, entry.attributes);
  }
  if (!made && !exists) {
    ReportError(GetMessage(MsgCannotCreateFolder), x.DestName);
    SetExitCode(Exit::CreateFailed);
    return;
  }
  // A folder that was already there takes the archived attributes too.
  if (!made) SetAttributes(x.DestName, nameW, entry.attributes);
  SetDirectoryTimes(x.DestName, &entry.mod_time, nullptr, nullptr);
}

// Creates the output, with one retry under a name whose unusable characters became '_'.
bool CreateEntryOutput(Extractor& x, DiskFile& output) {
  bool declined = false;
  if (CreateOutputFile(x.options, &output, x.DestName, WideOrNull(x.DestNameW), &declined)) return true;
  if (declined) return false;
  ReportCreateError(x.DestName);
  SetExitCode(Exit::CreateFailed);
  if (NameIsAcceptable(x.DestName)) return false;
  ReplaceBadChars(x.DestName, true);
  x.DestNameW[0] = 0;
  CreateParentPath(x.DestName, nullptr, true);
  if (CreateOutputFile(x.options, &output, x.DestName, nullptr, &declined)) return true;
  if (!declined) ReportCreateError(x.DestName);
  return false;
}

// Preallocation never promises more than the packed data can give: the size must be known,
// within the decoders' expansion limit, and the packed data must really be in this file.
bool WorthPreallocating(const ArchiveReader& reader, const FileHeader& entry, int64_t archive_length) {
  if (reader.broken_header || entry.UnknownSize() || entry.Has(kSplitBefore) || entry.Has(kSplitAfter)) return false;
  const int64_t packed = entry.full_packed_size;
  const int64_t unpacked = entry.full_unpacked_size;
  if (unpacked <= 0 || reader.next_block > archive_length) return false;
  if (entry.method == kMethodStored ? unpacked > packed : packed <= unpacked / kMaxExpansion) return false;
  return unpacked < kPreallocateAlways || archive_length > packed;
}

struct EntryModes {
  bool skip_solid = false;
  bool test = false;
  bool extract = false;
};

void TransferEntry(Extractor& x, ArchiveReader& reader, DiskFile& output, const EntryModes& modes,
                   const char* shown_name) {
  FileHeader& entry = reader.file_header;
  DataPipeline& pipeline = x.Pipeline;
  if (!modes.skip_solid) {
    if (!modes.test && output.IsCharOrPipe()) ReportWriteError(x.DestName);
    x.TotalFileCount++;
  }
  pipeline.packed_read = 0;
  pipeline.unpacked_written = 0;
  pipeline.unpacked_crc = 0xFFFFFFFFu;
  pipeline.packed_crc = 0xFFFFFFFFu;
  pipeline.SetDecryption(entry.Has(kEncrypted) ? entry.unpack_version : 0, x.Password,
                         entry.Has(kHasSalt) ? entry.salt : nullptr, entry.unpack_version >= 36);
  pipeline.packed_left = entry.full_packed_size;
  pipeline.AttachFiles(&reader, nullptr);
  pipeline.destination = modes.test ? nullptr : &output;
  pipeline.test_only = modes.test;
  pipeline.skip_crc = modes.skip_solid;
  if (!modes.test && WorthPreallocating(reader, entry, reader.Length())) output.Preallocate(entry.full_unpacked_size);
  output.AllowDelete = !x.options.KeepBroken;

  if (!entry.Has(kSplitBefore)) {
    if (entry.method == kMethodStored) {
      CopyStoredData(pipeline, entry.full_unpacked_size);
    } else {
      x.Decoder.SetExpectedSize(entry.full_unpacked_size);
      x.Decoder.DecodeEntry(entry.unpack_version, entry.Has(kSolidEntry));
      // A PPM heap the data asks for and the system cannot give is out of memory, as for the window.
      if (x.Decoder.PpmHeapFailed()) ReportMemoryError();
    }
  }
  if (reader.IsOpen()) reader.SkipToNextBlock();

  bool broken = false;
  if (!modes.skip_solid) {
    // Data whose size differs from its header is as broken as data with a wrong CRC.
    const bool size_differs = !entry.UnknownSize() && pipeline.unpacked_written != entry.full_unpacked_size;
    if (~pipeline.unpacked_crc != entry.data_crc || size_differs) {
      ReportError(GetMessage(entry.Has(kEncrypted) ? MsgEncryptedCrcFailed : MsgCrcFailed), shown_name);
      SetExitCode(Exit::CrcFailed);
      broken = true;
    }
  }
  if (modes.test) return;
  if (broken) {
    // A kept broken file holds only what was written, never preallocated space, and is
    // closed here: destruction would leave a file it may not remove open.
    if (!output.AllowDelete) {
      output.TruncateHere();
      output.CloseFile();
    }
    return;
  }
  output.SetTimes(&entry.mod_time, nullptr, nullptr);
  output.CloseFile();
  output.SetAttributesByName(entry.attributes);
}

// One file entry; false stops the archive.
bool ExtractFileEntry(Extractor& x, ArchiveReader& reader) {
  FileHeader& entry = reader.file_header;
  DataPipeline& pipeline = x.Pipeline;
  if (x.SignatureFound) return false;
  OemToAnsi(entry.name, entry.name);
  bool selected = x.options.MatchFileMasks(entry, nullptr) != 0;
  char name[MAX_NAME_UNITS];
  char16_t nameW[MAX_NAME_UNITS];
  const bool usable_name = SafeEntryNames(entry, name, nameW);
  if (reader.EntryIsVolumeLabel()) return true;
  if (entry.Has(kVersionedEntry)) selected = false;
  reader.MapHostAttributes();
  pipeline.continues_in_next_volume = entry.Has(kSplitAfter);
  pipeline.volume_missing = false;
  reader.SeekTo(reader.data_start, FromStart);

  EntryModes modes;
  if (selected || reader.is_solid) {
    modes.skip_solid = !selected;
    const char* shown_name = usable_name ? name : entry.name;
    if (!ReportFileProgress(shown_name, modes.skip_solid)) return false;
    if (entry.Has(kEncrypted) && x.Password[0] == 0 &&
        !RequestPassword(x.Password, sizeof x.Password, shown_name)) {
      LogError(nullptr);
      LogError(GetMessage(MsgWrongPassword), shown_name);
      return false;
    }
    const bool usable_destination = usable_name && ComposeDestination(x, entry, name, nameW);
    modes.extract = !modes.skip_solid && !entry.Has(kSplitBefore);
    if (!KnownDecoderVersion(entry.unpack_version) && entry.method != kMethodStored) {
      ReportError(GetMessage(MsgUnknownMethod), shown_name);
      modes.extract = false;
      SetExitCode(Exit::Warning);
    }
    if (reader.EntryIsDirectory()) {
      // A folder without a usable name is the destination itself: nothing to make.
      if (modes.extract && usable_destination) ExtractFolder(x, reader);
      reader.SkipToNextBlock();
      return true;
    }
    DiskFile output;
    if (modes.extract && x.options.TestOnly) {
      modes.test = true;
    } else if (modes.extract && !usable_destination) {
      ReportCreateError(entry.name);
      SetExitCode(Exit::CreateFailed);
      modes.extract = false;
    } else if (modes.extract) {
      modes.extract = CreateEntryOutput(x, output);
    }
    if (!modes.extract && reader.is_solid) modes = {true, true, true};
    if (modes.extract) TransferEntry(x, reader, output, modes, shown_name);
  }
  if (pipeline.volume_missing || !reader.IsOpen()) return false;
  if (!modes.extract && !reader.is_solid) reader.SkipToNextBlock();
  return true;
}

// One block; false stops the archive.
bool ExtractEntry(Extractor& x, ArchiveReader& reader, int32_t header_size) {
  if (header_size == 0) {
    if (!x.Pipeline.continues_in_next_volume) return false;
    if (!SwitchToNextVolume(reader, nullptr)) {
      SetExitCode(Exit::Warning);
      return false;
    }
    x.SignatureFound = false;
  }
  switch (reader.current_type) {
    case kFileBlock:
      return ExtractFileEntry(x, reader);
    case kOldAuthBlock:
    case kOldAuthBlock2:
      // A damaged header may be a file entry whose type was hit: it ends nothing.
      if (!reader.block_damaged) x.SignatureFound = true;
      break;
    case kSubBlock:
      if (StrCompare(reader.sub_header.name, "AV") == 0) x.SignatureFound = true;
      break;
    case kEndBlock:
      if (!reader.end_header.Has(kEndNextVolume)) return false;
      if (!SwitchToNextVolume(reader, nullptr)) {
        SetExitCode(Exit::Warning);
        return false;
      }
      x.SignatureFound = false;
      reader.SeekTo(reader.block_start, FromStart);
      return true;
    default:
      break;
  }
  reader.SkipToNextBlock();
  return true;
}

void ExtractArchive(Extractor& x) {
  ArchiveReader reader(&x.options);
  if (!reader.OpenOrReport(x.ArchiveName, WideOrNull(x.ArchiveNameW))) {
    SetExitCode(Exit::OpenFailed);
    return;
  }
  if (!reader.LocateArchive(true)) {
    if (HasExtension(x.ArchiveName, "qel")) SetExitCode(Exit::Warning);
    return;
  }
  if (!reader.IsOpen()) return;
  x.Pipeline.archive_size = reader.Length();
  if (x.options.Password[0] != 0) StrCopyBounded(x.Password, x.options.Password, sizeof x.Password);
  x.Pipeline.continues_in_next_volume = false;
  x.SignatureFound = false;
  while (ExtractEntry(x, reader, reader.ReadNextHeader())) {
  }
}

}  // namespace

int RunExtractionWith(ExtractOptions& options) {
  ResetErrorState();
  Extractor* x = new (MemAllocOrFatal(sizeof(Extractor))) Extractor(options);
  if (!x->Decoder.AllocateWindow()) ReportMemoryError();
  options.ArchiveNames.Rewind();
  while (options.NextArchiveName(x->ArchiveName, x->ArchiveNameW)) ExtractArchive(*x);
  const int handled = x->TotalFileCount;
  if (handled == 0) SetExitCode(Exit::Warning);
  x->~Extractor();
  MemFree(x);
  return handled;
}

void RunExtraction(const char* archive_name) {
  ExtractOptions options;
  options.Command[0] = 'X';
  options.FileMasks.AddString("*", nullptr);
  options.AddArchiveName(archive_name, nullptr);
  options.RestoreSecurity = true;
  RunExtractionWith(options);
}
