// What may precede an archive so that readers still find it: the sfx module and an
// optional translation table, within the window the marker search covers.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "pack/pack_error.h"

namespace pack {

// Readers compare the first 7 bytes as a whole and then search one read of 0x80000 - 16
// bytes from offset 7, so a marker at offsets 1..6 is never found, nor one that does not
// lie wholly inside that read (beyond offset 0x7FFF0).
constexpr size_t kMinStubSize = 7;
constexpr size_t kMaxStubSize = 0x80000 - 16;
// The module looks for its translation table at offsets up to this one.
constexpr size_t kMaxTranslationOffset = 523264;
constexpr size_t kMaxTranslationSize = 65536;

// The module followed by the translation table when one is given; throws when readers
// would not find the archive or the module its table.
std::vector<uint8_t> BuildSfxStub(const std::vector<uint8_t>& module,
                                  const std::optional<std::vector<uint8_t>>& translation);

// The module next to the running program: the one file named qelsfx*.exe there; throws
// when there is none or more than one.
std::filesystem::path DefaultModuleNextTo(const std::filesystem::path& program);

}  // namespace pack
