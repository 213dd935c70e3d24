/*
 * Checks the console text of echo_settings by capturing standard output around the call. One test
 * compares the whole block with golden files for daily and monthly control files; the others build
 * the settings in code and search the text for the lines that matter, namely a file name line and
 * the frame of an empty limits table.
 */
#include "driver/settings_echo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/console.h"
#include "common/text_file.h"
#include "driver/control_file.h"

namespace {

std::string fixture(const std::string& name) {
  return std::string(HALVET_TEST_DATA_DIR) + "/" + name;
}

// Read in binary mode so that line endings are compared as stored. A file that cannot be opened
// gives an empty string, which then shows up as a mismatch with the echo.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the console shows for the echo of the settings read from a control file.
std::string echo_of(const std::string& control_file) {
  RunSettings s;
  s.months_per_year = 12;
  read_control_file(fixture(control_file), s);
  // Capturing starts after the control file is read, so the text holds nothing that the reading
  // might print; console_end runs before the capture is taken, so its output counts.
  testing::internal::CaptureStdout();
  echo_settings(s);
  console_end();
  return testing::internal::GetCapturedStdout();
}

// The golden files hold the console text exactly: names cut at their first blank, 49 equals
// signs, G20.5 limits with their trailing blanks, no daily lines for monthly data.
TEST(SettingsEcho, MatchesTheGoldenEcho) {
  const struct {
    const char* control_file;
    const char* golden;
  } cases[] = {
      {"control_daily.dat", "control_echo_daily.txt"},
      {"control_monthly.dat", "control_echo_monthly.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(echo_of(c.control_file), contents(fixture(c.golden))) << c.control_file;
  }
}

TEST(SettingsEcho, NameLinesStopAtTheFirstBlankAfterTheFirstCharacter) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"a b", "a"},
      {"ab cd", "ab"},
      {"x", "x"},
      {"tab\tkept", "tab\tkept"},
      {std::string(name_length, 'n'), std::string(name_length, 'n')},
  };
  for (const auto& c : cases) {
    RunSettings s;
    s.obs_cal_file = pad_to(c.name, name_length);
    testing::internal::CaptureStdout();
    echo_settings(s);
    console_end();
    const std::string echo = testing::internal::GetCapturedStdout();
    // The line breaks on both sides pin the whole line: one blank before the label, and nothing
    // after the shown part of the name.
    EXPECT_NE(echo.find("\n Calibration period observed data file name  :  " + c.shown + "\n"),
              std::string::npos)
        << c.name;
  }
}

TEST(SettingsEcho, NoVariablesStillFramesTheLimitsTable) {
  RunSettings s;
  s.nvar = 0;
  testing::internal::CaptureStdout();
  echo_settings(s);
  console_end();
  const std::string echo = testing::internal::GetCapturedStdout();
  const std::string rule(49, '=');
  // The closing empty line comes from the last free_form call, and the two rules touch the heading
  // with no row between them.
  EXPECT_NE(echo.find(rule + "\nVariable             Lower Limit            Upper Limit\n" + rule +
                      "\n\n"),
            std::string::npos);
}

}  // namespace
