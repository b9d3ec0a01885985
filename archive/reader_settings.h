// ReaderSettings: what the archive reader takes from the run that opens it, the password
// for encrypted headers and sub-blocks and whether others may write the archive meanwhile.
// The extraction options extend it, so one record serves a run and its reader.
#pragma once
#include <cstddef>

#include "crypt/secure_wipe.h"

constexpr size_t kPasswordSize = 128;

struct ReaderSettings {
  ReaderSettings() = default;
  // Wiped when the run ends: the password must not outlive it. Inline, because the reader
  // keeps a default record of its own without linking the extraction code.
  ~ReaderSettings() { SecureWipe(Password, sizeof Password); }
  ReaderSettings(const ReaderSettings&) = delete;
  ReaderSettings& operator=(const ReaderSettings&) = delete;

  char Password[kPasswordSize] = {};
  bool ShareWrite = false;
};
