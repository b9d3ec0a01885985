// Directory walk with error codes only (the writer has no exceptions). Links to
// folders are not followed, so a walk cannot loop; links to files are followed only
// within the folder being walked; devices and pipes are passed over, so reading them
// cannot hang.
#include "pack/input_scan.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "pack/path_text.h"
#include "pack/text_encoding.h"

namespace pack {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

class Scanner {
 public:
  Scanner(const std::vector<fs::path>& excluded, InputScan& scan) : scan_(scan) {
    for (const fs::path& path : excluded) {
      std::error_code ec;
      excluded_.push_back(fs::weakly_canonical(path, ec));
    }
  }

  void Add(const fs::path& source, const std::string& entry_prefix, bool given_by_user) {
    // Inside a folder a link leading nowhere holds nothing to store; named by the user
    // it is as missing as any other absent path.
    if (!given_by_user && IsDanglingLink(source)) {
      scan_.warnings.push_back("passing over the link " + PathToUtf8(source) + ": it leads nowhere");
      return;
    }
    const FileMetadata meta = ReadFileMetadata(source);
    if (given_by_user) {
      std::error_code ec;
      packed_root_ = fs::canonical(source, ec);
    } else if (meta.is_link && !meta.is_directory && LeadsOutsidePackedRoot(source)) {
      scan_.warnings.push_back("passing over the link " + PathToUtf8(source) + ": it leads outside " +
                               PathToUtf8(packed_root_));
      return;
    }
    if (IsExcluded(source)) {
      // Named on purpose: packing on would replace that very file with the archive.
      if (given_by_user) throw PackError(Exit::Fatal, PathToUtf8(source) + " is the archive being written");
      return;
    }
    if (meta.is_directory && meta.is_link && !given_by_user) {
      scan_.warnings.push_back("not following the folder link " + PathToUtf8(source));
      return;
    }
    if (!meta.is_directory && !meta.is_regular) {
      scan_.warnings.push_back("passing over " + PathToUtf8(source) + ": not a regular file");
      return;
    }
    if (!entry_prefix.empty()) Push(source, entry_prefix, meta);
    if (meta.is_directory) AddChildren(source, entry_prefix);
  }

 private:
  static bool IsDanglingLink(const fs::path& source) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(source, ec))) return false;
    const fs::file_status target = fs::status(source, ec);
    return target.type() == fs::file_type::not_found || ec == std::errc::too_many_symbolic_link_levels;
  }

  // A folder's links bring in only files of that folder: packing a tree must not carry
  // along whatever a link in it points to elsewhere on the machine.
  bool LeadsOutsidePackedRoot(const fs::path& source) const {
    std::error_code ec;
    const fs::path file = fs::canonical(source, ec);
    if (ec || packed_root_.empty()) return true;
    return std::mismatch(packed_root_.begin(), packed_root_.end(), file.begin(), file.end()).first !=
           packed_root_.end();
  }

  bool IsExcluded(const fs::path& source) const {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(source, ec);
    return !ec && std::find(excluded_.begin(), excluded_.end(), canonical) != excluded_.end();
  }

  void Push(const fs::path& source, const std::string& entry_name, const FileMetadata& meta) {
    const std::optional<std::u16string> wide = Utf8ToUtf16(entry_name);
    if (!wide) throw PackError(Exit::Fatal, "the name " + entry_name + " is not valid UTF-8");
    if (!names_.insert(*wide).second) {
      scan_.warnings.push_back("duplicate entry " + entry_name + " stored once");
      return;
    }
    scan_.items.push_back(InputItem{source, *wide, meta});
  }

  void AddChildren(const fs::path& folder, const std::string& entry_prefix) {
    std::vector<std::pair<std::string, fs::path>> children;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      children.emplace_back(PathToUtf8(it->path().filename()), it->path());
    if (ec) throw PackError(Exit::OpenFailed, "cannot read the folder " + PathToUtf8(folder));
    std::sort(children.begin(), children.end());
    for (const auto& [name, path] : children) {
      const std::string child_name = entry_prefix.empty() ? name : entry_prefix + "\\" + name;
      Add(path, child_name, false);
    }
  }

  InputScan& scan_;
  std::vector<fs::path> excluded_;
  fs::path packed_root_;  // the command-line path being walked, links resolved
  std::set<std::u16string> names_;
};

}  // namespace

std::string EntryPrefixOf(const std::string& arg, std::vector<std::string>& notes) {
  std::string rest = arg;
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) rest.erase(0, 2);
  std::string prefix;
  bool dropped_up_level = false;
  size_t pos = 0;
  while (pos <= rest.size()) {
    size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string part = rest.substr(pos, end - pos);
    if (part == "..") {
      dropped_up_level = true;
    } else if (!part.empty() && part != ".") {
      if (!prefix.empty()) prefix += '\\';
      prefix += part;
    }
    pos = end + 1;
  }
  if (dropped_up_level) notes.push_back("removed \"..\" from the stored name of " + arg);
  return prefix;
}

void ScanInputs(const std::vector<std::string>& args, const fs::path& base, const std::vector<fs::path>& excluded,
                InputScan& scan) {
  Scanner scanner(excluded, scan);
  for (const std::string& arg : args) {
    const fs::path given = PathFromUtf8(arg);
    const fs::path source = given.is_absolute() ? given : base / given;
    scanner.Add(source, EntryPrefixOf(arg, scan.notes), true);
  }
}

}  // namespace pack
