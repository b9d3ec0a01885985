// Test doubles of the script seams: they record every dialog effect and action in order.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "script/script_host.h"
#include "script/script_state.h"

// Each dialog effect is recorded as a "kind:text" string in calls, so tests can compare the exact
// order of caption, show and choice effects. The environment and program_files fields feed the two
// query methods.
class FakeScriptHost : public ScriptHost {
 public:
  std::map<std::string, std::string> environment;
  std::string program_files = "C:\\Program Files";
  bool program_files_readable = true;
  std::vector<std::string> calls;

  // Scans left to right. At a '%' it looks for the next '%', and if the name between them is in
  // environment the whole %name% is replaced. Otherwise only the '%' is copied as text and the
  // scan goes on from the next character, so "%undefined%" stays as written.
  bool ExpandEnvironment(const char* text, char* expanded, int size) override {
    // The system's rule: %name% of a defined variable is replaced, anything else stays.
    std::string out;
    for (const char* p = text; *p != 0;) {
      const char* close = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
      if (close != nullptr) {
        auto found = environment.find(std::string(p + 1, close));
        if (found != environment.end()) {
          out += found->second;
          p = close + 1;
          continue;
        }
      }
      out += *p++;
    }
    // Fails without writing when the result plus its terminator is longer than size; for example,
    // 4 characters need a size of at least 5.
    if (out.size() + 1 > size_t(size)) return false;
    std::memcpy(expanded, out.c_str(), out.size() + 1);
    return true;
  }
  void SetCaption(const char* text) override { calls.push_back(std::string("caption:") + text); }
  void ShowDestination(const char* path) override { calls.push_back(std::string("show:") + path); }
  void AddDestinationChoice(const char* path) override { calls.push_back(std::string("choice:") + path); }
  // Clearing program_files_readable lets tests drive the path where the folder cannot be read.
  // snprintf cuts the folder to size.
  bool ReadProgramFilesFolder(char* folder, int size) override {
    if (!program_files_readable) return false;
    std::snprintf(folder, size_t(size), "%s", program_files.c_str());
    return true;
  }
};

class FakeScriptActions : public ScriptActions {
 public:
  std::map<std::string, std::string> saved_paths;
  std::vector<std::string> calls;

  // Uses the incoming path as the key and overwrites it in place, cut to DestinationSize. A path
  // not in saved_paths stays unchanged.
  void LoadSavedPath(char* path) override {
    auto found = saved_paths.find(path);
    if (found != saved_paths.end()) std::snprintf(path, DestinationSize, "%s", found->second.c_str());
  }
  // A null question records plain "temp"; otherwise it records "temp?question|caption", so tests
  // see both the unescaped question and the caption.
  void PrepareTempFolder(const char* question, const char* caption) override {
    calls.push_back(question == nullptr ? std::string("temp") : std::string("temp?") + question + "|" + caption);
  }
  void DeleteMatching(const char* mask) override { calls.push_back(std::string("delete:") + mask); }
  void RunSetupProgram(char* command, bool presetup) override {
    calls.push_back(std::string(presetup ? "presetup:" : "setup:") + command);
  }
  // Joins all six arguments with '|' after "shortcut". Each element is appended as a string, so
  // none may be null.
  void CreateScriptShortcut(const char* const arguments[6]) override {
    std::string call = "shortcut";
    for (int i = 0; i < 6; ++i) call += std::string("|") + arguments[i];
    calls.push_back(call);
  }
  void StoreSavedPath(const char* destination) override { calls.push_back(std::string("store:") + destination); }
  // Records the call and then succeeds with a fixed folder name.
  bool CreateTempFolder(char* destination) override {
    calls.push_back("create-temp");
    std::snprintf(destination, DestinationSize, "%s", "QelSFX0");
    return true;
  }
  void RemoveTempFolder() override { calls.push_back("remove-temp"); }
};
