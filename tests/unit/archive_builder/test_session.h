// Test-only session helpers: a UI host that records log lines, a fresh error state per
// test, and scratch folders and files on disk for archives and extraction output.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive_builder.h"
#include "platform/strings.h"
#include "shell/error_state.h"
#include "shell/run_state.h"
#include "shell/ui_host.h"

namespace testarc {

class RecordingHost final : public UiHost {
 public:
  void AppendLogLine(bool is_error, const char* text) override {
    (is_error ? errors : lines).push_back(text);
  }
  void SetProgressBar(uint64_t, uint64_t) override {}
  bool AskWriteRetry(const char*, const char*) override { return false; }
  // Answers with password_answer (null: Cancel) and records which names were asked for.
  bool AskPassword(char* answer, size_t size, const char* shown_name) override {
    password_prompts.push_back(shown_name);
    if (password_answer == nullptr) return false;
    StrCopyBounded(answer, password_answer, size);
    return true;
  }
  void FinishAfterFatalError() override {}
  void PumpOneMessage() override {}

  bool HasError(const std::string& text) const {
    for (const auto& line : errors)
      if (line == text) return true;
    return false;
  }
  std::string AllErrors() const {
    std::string all;
    for (const auto& line : errors) all += line + "\n";
    return all;
  }

  std::vector<std::string> lines;
  std::vector<std::string> errors;
  const char* password_answer = nullptr;
  std::vector<std::string> password_prompts;
};

// Installs a recording host and clears the run state; undoes both at the end.
class Session {
 public:
  Session() {
    InstallUiHost(&host);
    ResetRunStateToStart();
    ResetErrorState();
    folder = ScratchFolder();
  }
  ~Session() {
    InstallUiHost(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::string Write(const std::string& name, const Bytes& bytes) const {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static int ExitCode() { return ErrorState.ExitCode; }

  // A new folder under the system's temporary folder (also under Wine).
  static std::string ScratchFolder() {
    static unsigned counter = 0;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
      const auto path = std::filesystem::temp_directory_path() /
                        ("qel-reader-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
      if (std::filesystem::create_directory(path)) return path.generic_string();
    }
  }

  RecordingHost host;
  std::string folder;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every regular file below a folder, as paths relative to it.
inline std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
    found.push_back(std::filesystem::relative(item.path(), folder).generic_string() +
                    (item.is_directory() ? "/" : ""));
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace testarc

#include "extract/extract_options.h"
#include "extract/extraction_driver.h"

namespace testarc {

// Where output names start: behind an extraction path, or in the current folder as in the
// module, which makes its destination the current folder and gives bare entry names.
enum class Destination { ExtractPath, CurrentFolder };

// Extracts (or tests) an archive into session.folder/out with the module's mask "*".
struct ExtractionRun {
  ExtractionRun(Session& session, const Bytes& archive, bool test_only = false, const char* name = "a.qel",
                Destination named_from = Destination::ExtractPath) {
    destination = session.folder + "/out";
    std::filesystem::create_directory(destination);
    const std::string path = session.Write(name, archive);
    ExtractOptions options;
    options.FileMasks.AddString("*", nullptr);
    options.AddArchiveName(path.c_str(), nullptr);
    const std::filesystem::path saved = std::filesystem::current_path();
    if (named_from == Destination::CurrentFolder)
      std::filesystem::current_path(destination);
    else
      StrCopyBounded(options.ExtractPath, (destination + "/").c_str(), sizeof options.ExtractPath);
    options.TestOnly = test_only;
    handled = RunExtractionWith(options);
    exit_code = ErrorState.ExitCode;
    std::filesystem::current_path(saved);
  }
  std::string Path(const std::string& relative) const { return destination + "/" + relative; }
  std::vector<std::string> Files() const { return FilesBelow(destination); }

  std::string destination;
  int handled = 0;
  int exit_code = 0;
};

}  // namespace testarc
