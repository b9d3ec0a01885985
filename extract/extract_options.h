// ExtractOptions: the settings of one extraction run; the archive reader sees only its
// ReaderSettings part. The module always runs "X" with the single mask "*" on its own
// file; `qel` fills the same record for its list, test and extract commands.
#pragma once
#include <cstdint>

#include "archive/header_records.h"
#include "archive/reader_settings.h"
#include "crypt/secure_wipe.h"
#include "extract/string_list.h"
#include "platform/paths.h"

struct ExtractOptions : ReaderSettings {
  ExtractOptions() = default;
  // Wiped when the run ends, like the password.
  ~ExtractOptions() {
    SecureWipe(ExtractPath, sizeof ExtractPath);
    SecureWipe(ExtractPathW, sizeof ExtractPathW);
  }
  ExtractOptions(const ExtractOptions&) = delete;
  ExtractOptions& operator=(const ExtractOptions&) = delete;

  void AddArchiveName(const char* narrow, const char16_t* wide) { ArchiveNames.AddString(narrow, wide); }
  bool NextArchiveName(char* narrow, char16_t* wide) {
    return ArchiveNames.GetStringCopy(narrow, wide, MAX_NAME_UNITS);
  }
  // 1-based number of the first mask that selects the entry, or 0.
  int MatchFileMasks(const FileHeader& entry, bool* exact);

  char Command[2] = {};  // the command letter of the run ("X" in the module)
  StringList FileMasks;
  StringList ArchiveNames;
  char ExtractPath[MAX_NAME_UNITS] = {};
  char16_t ExtractPathW[MAX_NAME_UNITS] = {};
  int32_t OverwriteMode = 0;
  bool RestoreSecurity = false;
  bool KeepBroken = false;
  bool RestoreModTime = true;
  bool RestoreCreateTime = false;
  bool RestoreAccessTime = false;
  bool NoPrompts = false;
  // Output goes nowhere: data is decoded and its CRC checked (`qel t`).
  bool TestOnly = false;
};
