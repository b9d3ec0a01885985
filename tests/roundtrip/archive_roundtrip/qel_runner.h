// Runs the built qel binary from a test and compares file trees. Shared by the native
// round-trip tests and their Windows build under Wine.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qel_test {

namespace fs = std::filesystem;

struct QelRun {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

// Runs qel with args (UTF-8), in folder cwd, with extra environment assignments.
QelRun RunQel(const std::vector<std::string>& args, const fs::path& cwd = {},
              const std::map<std::string, std::string>& env = {});

std::vector<uint8_t> ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::string& bytes);
// Sets the modification time to seconds since 1970 plus nanoseconds.
void SetModificationTime(const fs::path& path, int64_t seconds, uint32_t nanoseconds);
// Modification time as 100 ns units since 1970 (the format's precision).
int64_t ModificationTime100ns(const fs::path& path);
// A fresh empty folder under the system's temporary folder.
fs::path FreshFolder(const std::string& name);
fs::path FromUtf8(const std::string& text);

// Relative paths (UTF-8, '/'-separated) of everything below root: folders end in '/'.
std::map<std::string, std::string> TreeContents(const fs::path& root);

}  // namespace qel_test
