#pragma once
// Tests of run-ending errors, in the test's own process: EXPECT_RUN_ENDS(statement, pattern)
// checks that the statement ends the run (fail() throws RunEnded) and that the message matches.
// A string pattern is a regular expression searched for in the message, as a death test's is; a
// gMock matcher (testing::HasSubstr(...)) is used as it is. The open console line is ended as
// main ends it, so that a test can check what the console showed.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/console.h"
#include "common/fail.h"

namespace run_end_testing {

// What a statement that did not end the run gives in place of a message.
inline const char* const went_on = "(the run went on: no run-ending error)";

template <typename Statement>
std::string message_of(Statement&& statement) {
  try {
    statement();
  } catch (const RunEnded& ended) {
    console_end();
    return ended.message();
  }
  return went_on;
}

inline testing::Matcher<const std::string&> matcher(const std::string& pattern) {
  return testing::ContainsRegex(pattern);
}
inline testing::Matcher<const std::string&> matcher(const char* pattern) {
  return testing::ContainsRegex(pattern);
}
inline testing::Matcher<const std::string&> matcher(testing::Matcher<const std::string&> m) {
  return m;
}

// Sends the console (standard output) to a file while it lives; at its end the open console line
// is ended, as at the end of a run, and standard output goes back where it went before.
class ConsoleToFile {
 public:
  explicit ConsoleToFile(const std::string& path) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file >= 0) {
      dup2(file, STDOUT_FILENO);
      close(file);
    }
  }
  ~ConsoleToFile() {
    console_end();
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  ConsoleToFile(const ConsoleToFile&) = delete;
  ConsoleToFile& operator=(const ConsoleToFile&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace run_end_testing

#define EXPECT_RUN_ENDS(statement, pattern)                               \
  EXPECT_THAT(::run_end_testing::message_of([&] { statement; }),          \
              ::testing::AllOf(::testing::Ne(::run_end_testing::went_on), \
                               ::run_end_testing::matcher(pattern)))
