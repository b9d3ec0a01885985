// Same file means the same file-system object, so "./x", "dir/../x" and links to x
// are caught alike.
#include "pack/output_overlap.h"

#include "pack/path_text.h"

namespace pack {

bool OutputSparesInputs(const std::filesystem::path& output, const std::vector<NamedInput>& inputs,
                        PackFailure& failure) {
  for (const NamedInput& input : inputs) {
    std::error_code ec;
    if (std::filesystem::equivalent(output, input.path, ec) && !ec) {
      failure.Set(Exit::Fatal, PathToUtf8(output) + " is also " + input.role + "; it would be replaced");
      return false;
    }
  }
  return true;
}

}  // namespace pack
