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

constexpr char kTranslationMarker[] = "***messages**";

bool Contains(const std::vector<uint8_t>& bytes, const uint8_t* pattern, size_t size) {
  return std::search(bytes.begin(), bytes.end(), pattern, pattern + size) != bytes.end();
}

}  // namespace

std::vector<uint8_t> BuildSfxStub(const std::vector<uint8_t>& module,
                                  const std::optional<std::vector<uint8_t>>& translation, PackFailure& failure) {
  std::vector<uint8_t> stub = module;
  if (translation) {
    const size_t marker_size = sizeof(kTranslationMarker) - 1;
    if (translation->size() < marker_size ||
        !std::equal(kTranslationMarker, kTranslationMarker + marker_size, translation->begin())) {
      failure.Set(Exit::Fatal, "the translation table does not begin with " + std::string(kTranslationMarker));
      return {};
    }
    if (module.size() > kMaxTranslationOffset) {
      failure.Set(Exit::Fatal, "the module is too large for a translation table after it");
      return {};
    }
    if (translation->size() > kMaxTranslationSize)
      failure.Set(Exit::Fatal, "the translation table is larger than 64 KB");
    stub.insert(stub.end(), translation->begin(), translation->end());
  }
  if (failure.Failed()) return {};
  if (Contains(stub, kMarker.data(), kMarker.size())) {
    failure.Set(Exit::Fatal, "the module contains the archive marker; readers would stop there");
    return {};
  }
  if (!stub.empty() && stub.size() < kMinStubSize) {
    failure.Set(Exit::Fatal, "a stub of fewer than 7 bytes hides the archive from readers");
    return {};
  }
  if (stub.size() > kMaxStubSize) {
    failure.Set(Exit::Fatal, "the module is too large: readers look for the archive in the first 512 KB only");
    return {};
  }
  return stub;
}

std::optional<fs::path> DefaultModuleNextTo(const fs::path& program, PackFailure& failure) {
  std::vector<fs::path> candidates;
  std::error_code ec;
  for (fs::directory_iterator it(program.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = PathToUtf8(it->path().filename());
    if (name.rfind("qelsfx", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
      candidates.push_back(it->path());
  }
  if (candidates.size() == 1) return candidates.front();
  if (candidates.empty())
    failure.Set(Exit::OpenFailed, "no sfx module next to " + PathToUtf8(program) + "; name one");
  else
    failure.Set(Exit::Fatal, "several sfx modules next to " + PathToUtf8(program) + "; name one");
  return std::nullopt;
}

}  // namespace pack
