// Both programs on a series file dated by another calendar than the control file gives: the run
// completes, warns once, naming the file and the line of the first misdated record, and writes
// what a run on the same values with matching dates writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "e2e_support.h"

namespace {

using e2e::ControlSettings;
using e2e::RunResult;
using e2e::TempDir;

class CalendarE2E : public ::testing::TestWithParam<std::string> {
 protected:
  const char* program() const { return GetParam() == "velbrin" ? VELBRIN_EXE : ASKARN_EXE; }
  TempDir dir{"calendar_e2e"};
};

TEST_P(CalendarE2E, MisdatedFileWarnsOnceAndIsReadInCalendarOrder) {
  // The raw calibration data are on an own calendar of 365 days, but their file is dated by the
  // standard calendar from 1979: the first misdated record is 1980-02-29, record 425.
  ControlSettings settings;
  e2e::generate_daily_data(dir.path(), 6, "5", settings);
  settings.calendar_switch = {1, 0, 0, 0};
  const std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 0; m < 12; ++m) settings.month_length_table[m] = {lengths[m], 0, 0, 0};
  settings.nesting[0] = {1, 1, 1, 0, 0};
  settings.nesting[1] = {1, 1, 0, 0, 0};
  e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));

  const RunResult misdated = e2e::run_program(program(), dir.path());
  ASSERT_EQ(misdated.exit_status, 0) << misdated.err;
  EXPECT_EQ(misdated.err.rfind("Warning: model_cal.dat, line 426: the record is dated 1980 2 29, "
                               "but the calendar of the model calibration data expects 1980 3 1",
                               0),
            0u)
      << misdated.err;
  EXPECT_EQ(std::count(misdated.err.begin(), misdated.err.end(), '\n'), 1) << misdated.err;
  EXPECT_EQ(misdated.err.back(), '\n');
  std::map<std::string, std::string> outputs;
  for (const std::string& name : e2e::run_output_files())
    outputs[name] = e2e::read_file(dir / name);

  e2e::redate_series(dir / "model_cal.dat", e2e::own_calendar(1979, 6, lengths), false);
  const RunResult matching = e2e::run_program(program(), dir.path());
  ASSERT_EQ(matching.exit_status, 0) << matching.err;
  EXPECT_EQ(matching.err, "");
  EXPECT_EQ(matching.out, misdated.out);
  for (const std::string& name : e2e::run_output_files()) {
    EXPECT_EQ(e2e::read_file(dir / name), outputs[name]) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CalendarE2E, ::testing::Values("velbrin", "askarn"));

}  // namespace
