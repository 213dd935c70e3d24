#include "common/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "common/format.h"

namespace {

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
  EXPECT_EQ(shown({format_line("(50('='))", {})}), std::string(49, '=') + "\n");
  EXPECT_EQ(shown({free_form_line({" Finished data reading"})}), " Finished data reading\n");
  EXPECT_EQ(shown({free_form_line({})}), "\n");
}

TEST(ConsoleDeathTest, OpenLineEndsWhenTheRunEnds) {
  const std::string path = testing::TempDir() + "console_test_exit.txt";
  EXPECT_EXIT(
      {
        if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::exit(2);
        console_line(" last");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[16] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, got), "last\n");
}

}  // namespace
