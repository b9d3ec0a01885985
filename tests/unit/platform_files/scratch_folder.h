// A fresh folder per test under the system's temporary folder, named after the test so
// that a death test's child process (which may run the test again) finds the same one.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/strings.h"

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (std::string("qel-found-") + info->test_suite_name() + "-" + info->name());
    std::error_code ignored;
    if (!::testing::internal::InDeathTestChild()) std::filesystem::remove_all(root_, ignored);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  // The folder as the program writes names: backslash-separated (the POSIX backend turns
  // them into slashes).
  std::string Narrow(const std::string& name = "") const {
    std::string path = root_.string();
    for (char& c : path)
      if (c == '/') c = '\\';
    return name.empty() ? path : path + "\\" + name;
  }
  std::u16string Wide(const std::u16string& name) const {
    std::string narrow = Narrow();
    char16_t wide[1024];
    AnsiToWide(narrow.c_str(), wide, 1024);
    return std::u16string(wide) + u"\\" + name;
  }
  // The same file as the standard library sees it.
  std::filesystem::path OnDisk(const std::u16string& name) const { return root_ / std::filesystem::path(name); }
  std::filesystem::path OnDisk(const std::string& asciiName) const { return root_ / asciiName; }

  std::filesystem::path root_;
};
