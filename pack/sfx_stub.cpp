// Stub checks. A marker inside the stub would be found before the real one, so the
// stub is refused rather than producing an installer that opens the wrong bytes.
#include "pack/sfx_stub.h"

#include <algorithm>
#include <string>

#include "pack/archive_blocks.h"
#include "pack/path_text.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

// A translation table must begin with these bytes; the terminating zero is not part of the marker.
constexpr char kTranslationMarker[] = "***messages**";

bool Contains(const std::vector<uint8_t>& bytes, const uint8_t* pattern, size_t size) {
  return std::search(bytes.begin(), bytes.end(), pattern, pattern + size) != bytes.end();
}

}  // namespace

std::vector<uint8_t> BuildSfxStub(const std::vector<uint8_t>& module,
                                  const std::optional<std::vector<uint8_t>>& translation) {
  std::vector<uint8_t> stub = module;
  if (translation) {
    const size_t marker_size = sizeof(kTranslationMarker) - 1;
    // Also refuses a table shorter than the marker, before any bytes are compared.
    if (translation->size() < marker_size ||
        !std::equal(kTranslationMarker, kTranslationMarker + marker_size, translation->begin()))
      throw PackError(Exit::Fatal, "the translation table does not begin with " + std::string(kTranslationMarker));
    // The module's size is the offset at which the table will sit in the stub.
    if (module.size() > kMaxTranslationOffset)
      throw PackError(Exit::Fatal, "the module is too large for a translation table after it");
    if (translation->size() > kMaxTranslationSize)
      throw PackError(Exit::Fatal, "the translation table is larger than 64 KB");
    stub.insert(stub.end(), translation->begin(), translation->end());
  }
  // Searched after the table is appended, so a marker inside the table is refused as well.
  if (Contains(stub, kMarker.data(), kMarker.size()))
    throw PackError(Exit::Fatal, "the module contains the archive marker; readers would stop there");
  // An empty stub is allowed, and the archive then starts at offset 0. Stubs of 1 to 6 bytes are
  // refused because a marker placed after them would fall at offsets 1..6.
  if (!stub.empty() && stub.size() < kMinStubSize)
    throw PackError(Exit::Fatal, "a stub of fewer than 7 bytes hides the archive from readers");
  if (stub.size() > kMaxStubSize)
    throw PackError(Exit::Fatal, "the module is too large: readers look for the archive in the first 512 KB only");
  return stub;
}

fs::path DefaultModuleNextTo(const fs::path& program) {
  std::vector<fs::path> candidates;
  std::error_code ec;
  // A folder that cannot be listed ends the loop with no candidates and is reported as no module
  // found.
  for (fs::directory_iterator it(program.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = PathToUtf8(it->path().filename());
    // The prefix and the ".exe" suffix are matched case-sensitively on the UTF-8 name.
    if (name.rfind("qelsfx", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
      candidates.push_back(it->path());
  }
  // Exactly one match is required; when there are several, none is preferred.
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty()) throw PackError(Exit::OpenFailed, "no sfx module next to " + PathToUtf8(program) + "; name one");
  throw PackError(Exit::Fatal, "several sfx modules next to " + PathToUtf8(program) + "; name one");
}

}  // namespace pack
