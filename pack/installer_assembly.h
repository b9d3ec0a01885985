// `qel sfx`: an installer from a stub (module and translation table) and an existing
// archive, which may itself sit behind another stub.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "pack/pack_error.h"

namespace pack {

// Copies stub, then ARCHIVE from its marker to its end, into installer (replaced only
// when complete). Throws when archive holds no marker where readers look for one.
void AssembleInstaller(const std::vector<uint8_t>& stub, const std::filesystem::path& archive,
                       const std::filesystem::path& installer);

}  // namespace pack
