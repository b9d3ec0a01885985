// Shell quoting differs between POSIX sh and cmd.exe; everything else is the library's.
#include "qel_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qel_test {

namespace {

// On POSIX each argument goes into single quotes, and every embedded quote becomes '\'' (close,
// escaped quote, reopen), so sh sees every byte literally.
std::string Quote(const std::string& arg) {
#ifdef _WIN32
  return "\"" + arg + "\"";
#else
  std::string quoted = "'";
  for (char c : arg) quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
#endif
}

// The char8_t bytes are copied unchanged into a std::string.
std::string ToUtf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

#ifdef _WIN32
int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }
#else
int ProcessId() { return static_cast<int>(getpid()); }
#endif

}  // namespace

// This is the inverse of ToUtf8: the bytes become a char8_t string, so fs::path reads them as
// UTF-8.
fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

QelRun RunQel(const std::vector<std::string>& args, const fs::path& cwd,
              const std::map<std::string, std::string>& env) {
  // ctest runs test cases as parallel processes: the process id keeps their files apart.
  static int counter = 0;
  // The counter gives each call in a process its own output file, and the process id separates
  // processes.
  const fs::path output = fs::temp_directory_path() / ("qel-run-" + std::to_string(ProcessId()) + "-" +
                                                       std::to_string(++counter) + ".txt");
  std::string command;
#ifdef _WIN32
  // Quoting the whole name=value keeps the space before && out of the value.
  for (const auto& [name, value] : env) command += "set \"" + name + "=" + value + "\" && ";
  if (!cwd.empty()) command += "cd /d " + Quote(ToUtf8(cwd)) + " && ";
#else
  if (!cwd.empty()) command += "cd " + Quote(ToUtf8(cwd)) + " && ";
  // Assignments placed before the command set the environment for that one process only.
  for (const auto& [name, value] : env) command += name + "=" + Quote(value) + " ";
#endif
  command += Quote(QEL_BINARY);
  for (const std::string& arg : args) command += " " + Quote(arg);
  // Both streams go to the same file, so output keeps the order it was written in.
  command += " > " + Quote(ToUtf8(output)) + " 2>&1";
#ifdef _WIN32
  // cmd.exe strips one pair of quotes around the whole line.
  command = "\"" + command + "\"";
  const std::u8string u8(command.begin(), command.end());
  // The command is turned back from UTF-8 into a wide string, so non-ASCII arguments reach
  // _wsystem as Unicode.
  const int status = _wsystem(fs::path(u8).wstring().c_str());
  QelRun run{status, {}};
#else
  const int status = std::system(command.c_str());
  // A run that does not exit normally, such as one killed by a signal, is reported as -1.
  QelRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
#endif
  // If qel wrote nothing, ReadBytes returns empty and output stays empty.
  const std::vector<uint8_t> bytes = ReadBytes(output);
  run.output.assign(bytes.begin(), bytes.end());
#ifdef _WIN32
  // Console output is in text mode there: compare with Unix line ends.
  for (size_t at = 0; (at = run.output.find("\r\n", at)) != std::string::npos; ++at) run.output.erase(at, 1);
#endif
  std::error_code ignored;
  // Removal errors are ignored so that cleanup never throws.
  fs::remove(output, ignored);
  return run;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  // Opening at the end lets tellg give the size. A file that cannot be opened yields an empty
  // vector.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failing ASSERT here returns from this helper only, so the test goes on after it.
  ASSERT_TRUE(out.good()) << ToUtf8(path);
}

void SetModificationTime(const fs::path& path, int64_t seconds, uint32_t nanoseconds) {
#ifdef _WIN32
  // 116444736000000000 is the Windows file time of 1970-01-01, counted in 100 ns ticks from 1601.
  // For example, 250000000 ns adds 2500000 ticks.
  const uint64_t ticks = static_cast<uint64_t>(seconds) * 10000000 + nanoseconds / 100 + 116444736000000000ull;
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // FILETIME stores the 64-bit tick count as low and high 32-bit halves.
  FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &ft));
  CloseHandle(file);
#else
  // Access and modification times are set alike, and flag 0 follows links.
  const timespec times[2] = {{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)},
                             {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
#endif
}

int64_t ModificationTime100ns(const fs::path& path) {
#ifdef _WIN32
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  const uint64_t ticks = static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                         data.ftLastWriteTime.dwLowDateTime;
  // Taking off the 1601 offset gives ticks since 1970, the same scale as the POSIX branch.
  return static_cast<int64_t>(ticks - 116444736000000000ull);
#else
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return -1;
  // For example, 1650000000 s plus 250000000 ns gives 16500000002500000.
  return static_cast<int64_t>(info.st_mtim.tv_sec) * 10000000 + info.st_mtim.tv_nsec / 100;
#endif
}

fs::path FreshFolder(const std::string& name) {
  // The name is fixed per test and not per process, so tests that may run at once need different
  // names. Removing it first clears what an earlier run left.
  const fs::path folder = fs::temp_directory_path() / ("qel-writer-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::map<std::string, std::string> TreeContents(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    // The generic form uses '/' on Windows too.
    const std::u8string generic = fs::relative(entry.path(), root).generic_u8string();
    const std::string relative(generic.begin(), generic.end());
    if (entry.is_directory()) {
      // Folders are keyed with a trailing '/' and an empty value, so an empty folder is not
      // mistaken for an empty file.
      tree[relative + "/"] = "";
    } else {
      const std::vector<uint8_t> bytes = ReadBytes(entry.path());
      tree[relative] = std::string(bytes.begin(), bytes.end());
    }
  }
  return tree;
}

}  // namespace qel_test
