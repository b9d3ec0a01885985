// `qel a` as a library call: the collected inputs written as one archive (optionally
// behind an sfx stub) that replaces the target only once it is complete.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "pack/archive_writer.h"
#include "pack/entry_name.h"
#include "pack/input_scan.h"
#include "pack/ppm_encoder.h"

namespace pack {

struct CreateOptions {
  NameForm name_form = NameForm::kAuto;
  int level = 0;  // 0 stores; 1..5 compress when CompressionAvailable()
  bool solid = false;
  // Compressed entries as PPM blocks of these settings (valid by PpmSettingsError).
  std::optional<PpmSettings> ppm;
  // From kFirstFilterLevel on, LZ entries get the filters that pay on them (x86 code,
  // tables, pictures, sound); false packs every entry unfiltered.
  bool filters = true;
  std::optional<ArchiveComment> comment;
  std::vector<uint8_t> stub;              // checked by BuildSfxStub
  std::optional<int64_t> time_clamp;      // SOURCE_DATE_EPOCH
  // Encrypts every file's data when set: ASCII, NUL-terminated, owned (and wiped) by the
  // caller. Each entry gets a fresh random salt, so such archives differ from run to run.
  const char* password = nullptr;
  // With password: encrypt the headers too, so names and the comment need it as well.
  bool encrypt_headers = false;
  // Unpack version written into every entry (29 or 36); with encryption it selects the
  // key derivation of the data and, with encrypt_headers, of the headers. Readers of
  // version 36 derive keys without rewriting the hashed password; the stream is the same.
  uint8_t unpack_version = qel_format::kDecoderVersionB;
};

void CreateArchive(const std::filesystem::path& archive, const std::vector<InputItem>& items,
                   const CreateOptions& options, const ProgressCallback& progress);

}  // namespace pack
