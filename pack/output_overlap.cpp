// Same file means the same file-system object, so "./x", "dir/../x" and links to x
// are caught alike.
#include "pack/output_overlap.h"

#include "pack/path_text.h"

namespace pack {

void CheckOutputSparesInputs(const std::filesystem::path& output, const std::vector<NamedInput>& inputs) {
  for (const NamedInput& input : inputs) {
    std::error_code ec;
    if (std::filesystem::equivalent(output, input.path, ec) && !ec)
      throw PackError(Exit::Fatal, PathToUtf8(output) + " is also " + input.role + "; it would be replaced");
  }
}

}  // namespace pack
