// The file-system boundary of the writer: paths travel as UTF-8 text and are converted
// here without the library conversions that abort on undecodable names.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "pack/pack_error.h"

namespace pack {

std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(const std::string& text);

// A whole small file (module, translation table, comment); throws with exit code 6 when
// it cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);

}  // namespace pack
