#pragma once
// A unit test's own files: TestDir makes a fresh directory in the test's temporary folder
// (testing::TempDir(), which follows TEST_TMPDIR or TMPDIR) and removes it with everything in it
// when it goes, so that a test leaves nothing behind, also when an assertion fails.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class TestDir {
 public:
  explicit TestDir(const std::string& prefix) : path_(testing::TempDir() + prefix + "_XXXXXX") {
    // Left as the pattern when it cannot be made, so that nothing is written elsewhere.
    made_ = mkdtemp(path_.data()) != nullptr;
    if (!made_) ADD_FAILURE() << "cannot create a temporary directory " << path_;
  }
  ~TestDir() {
    std::error_code ignored;
    if (made_) std::filesystem::remove_all(path_, ignored);
  }
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  bool made_ = false;
};
