// Guards the files an output is made from: the finished output replaces whatever its
// path names, so an output path that is also an input (the sfx module, a translation
// table, the comment) would destroy that input.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "pack/pack_error.h"

namespace pack {

struct NamedInput {
  std::filesystem::path path;
  std::string role;  // "the module", ... for the message
};

// Throws with exit code 2 when output names the same file as one of inputs (by any path
// or link); a missing output or input overlaps nothing.
void CheckOutputSparesInputs(const std::filesystem::path& output, const std::vector<NamedInput>& inputs);

}  // namespace pack
