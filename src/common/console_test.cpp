/*
 * Captures standard output to check how each line's control character, and the end of the run,
 * shape what the console shows.
 */
#include "common/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/format.h"

namespace {

// A line left open earlier is ended before the capture starts, so its line end stays out of the
// result; the second console_end() ends and flushes the last line into it.
std::string shown(const std::vector<std::string>& lines) {
  console_end();
  testing::internal::CaptureStdout();
  for (const std::string& line : lines) console_line(line);
  console_end();
  return testing::internal::GetCapturedStdout();
}

TEST(Console, FirstCharacterControlsTheLine) {
  struct Case {
    std::vector<std::string> lines;
    const char* expected;
  };
  const Case cases[] = {
      {{" a", " b"}, "a\nb\n"},
      {{"xa"}, "a\n"},
      {{" a", "0b"}, "a\n\nb\n"},
      {{"0b"}, "\nb\n"},
      {{" a", "+b"}, "a\rb\n"},
      {{"+b"}, "b\n"},
      {{" a", "1b"}, "a\n\fb\n"},
      {{""}, "\n"},
      {{" "}, "\n"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.lines), c.expected);
}

TEST(Console, FormattedAndFreeFormLinesLoseTheirFirstCharacter) {
  // The format yields 50 signs; the first is taken as the control, leaving 49.
  EXPECT_EQ(shown({format_line("(50('='))", {})}), std::string(49, '=') + "\n");
  EXPECT_EQ(shown({free_form_line({" Finished data reading"})}), " Finished data reading\n");
  EXPECT_EQ(shown({free_form_line({})}), "\n");
}

// No console_end() is called here: the exit handler registered by console_line() supplies the
// final line end.
TEST(ConsoleDeathTest, OpenLineEndsWhenTheRunEnds) {
  // The child sends standard output to standard error, which the death test matches.
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        console_line(" last");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^last\n$");
}

}  // namespace
