// Both programs on data sets of different calendars. A series file dated by another calendar than
// the control file gives: the run completes, warns once, naming the file and the line of the first
// misdated record, and writes what a run on the same values with matching dates writes. Model and
// observed data in different calendars: a model calendar day that the observed calendar lacks
// (February 30 of a 360-day model against standard observations, the 31st of a standard model
// against 360-day observations) is corrected with the observed statistics of a day that the
// observations have, so it moves as its neighbouring days do, in both periods.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::ControlSettings;
using e2e::Record;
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

constexpr int nvar = 3;  // precipitation, maximum and minimum temperature in kelvin

struct Calendars {
  const char* model;
  const char* observed;
  int observed_february;  // the longest February of the observations
  int observed_months;    // 0 the standard lengths, else every month has this many days
};

bool observed_has(const Calendars& c, const Record& r) {
  if (c.observed_months != 0) return r.day <= c.observed_months;
  static const int lengths[12] = {31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return r.day <= (r.month == 2 ? c.observed_february : lengths[r.month - 1]);
}

// Mean correction of a temperature and corrected-over-raw ratio of the precipitation over a set of
// records.
struct Change {
  double tmax = 0.0, tmin = 0.0, rain_ratio = 0.0;
};

Change change(const std::vector<Record>& raw, const std::vector<Record>& corrected,
              const std::vector<std::size_t>& steps) {
  Change c;
  double raw_rain = 0.0, corrected_rain = 0.0;
  for (std::size_t i : steps) {
    c.tmax += corrected[i].values[1] - raw[i].values[1];
    c.tmin += corrected[i].values[2] - raw[i].values[2];
    raw_rain += raw[i].values[0];
    corrected_rain += corrected[i].values[0];
  }
  c.tmax /= static_cast<double>(steps.size());
  c.tmin /= static_cast<double>(steps.size());
  c.rain_ratio = corrected_rain / raw_rain;
  return c;
}

TEST(MixedCalendarsE2E, DaysTheObservedCalendarLacksMoveAsTheirNeighboursDo) {
  const std::vector<Calendars> rows = {
      {"360", "standard", 29, 0},
      {"360", "365", 28, 0},
      {"standard", "360", 30, 30},
  };
  for (const Calendars& row : rows) {
    for (const char* program : {VELBRIN_EXE, ASKARN_EXE}) {
      SCOPED_TRACE(std::string(row.model) + " model, " + row.observed + " observations, " +
                   program);
      TempDir dir{"calendar_e2e"};
      ASSERT_EQ(e2e::run_generator(dir.path(),
                                   {"--control", "--years", "30", "--seed", "6", "--model-calendar",
                                    row.model, "--obs-calendar", row.observed})
                    .exit_status,
                0);
      const e2e::RunResult run = e2e::run_program(program, dir.path());
      ASSERT_EQ(run.exit_status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      for (const char* period : {"cal", "val"}) {
        SCOPED_TRACE(period);
        const std::vector<Record> raw =
            e2e::read_records(dir / (std::string("model_") + period + ".dat"), nvar);
        const std::vector<Record> corrected =
            e2e::read_records(dir / (std::string("corrected_") + period + ".dat"), nvar);
        ASSERT_EQ(raw.size(), corrected.size());
        // The days the observations lack and the days within 3 days of them that they have: the
        // precipitation of a calendar day over 30 years is too few wet days to compare day by day.
        std::vector<std::size_t> lacking, neighbours;
        for (std::size_t i = 0; i < raw.size(); ++i) {
          if (observed_has(row, raw[i])) continue;
          lacking.push_back(i);
          for (std::size_t j = i >= 3 ? i - 3 : 0; j <= i + 3 && j < raw.size(); ++j) {
            if (observed_has(row, raw[j])) neighbours.push_back(j);
          }
          for (int v : {1, 2}) {
            EXPECT_GT(corrected[i].values[v], 213.15 + 0.01) << raw[i].month << "/" << raw[i].day;
            EXPECT_LT(corrected[i].values[v], 333.15 - 0.01) << raw[i].month << "/" << raw[i].day;
          }
          EXPECT_LT(corrected[i].values[0], 500.0 - 0.01) << raw[i].month << "/" << raw[i].day;
        }
        ASSERT_FALSE(lacking.empty());
        const Change days = change(raw, corrected, lacking);
        const Change around = change(raw, corrected, neighbours);
        EXPECT_NEAR(days.tmax, around.tmax, 2.0);
        EXPECT_NEAR(days.tmin, around.tmin, 2.0);
        const double factor = days.rain_ratio / around.rain_ratio;
        EXPECT_LT(std::max(factor, 1.0 / factor), 1.5)
            << days.rain_ratio << " against " << around.rain_ratio;
      }
    }
  }
}

}  // namespace
