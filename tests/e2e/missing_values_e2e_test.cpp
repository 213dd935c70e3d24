// Gaps in the data: each program corrects generated data with scattered missing days in every
// data set and one whole missing observed month, and the corrected files are compared with those
// of the same data without the gaps. A third run, on the data with each gap filled by the mean of
// its month, shows how far the days move by what the gaps take away from the statistics alone,
// with no value missing.
//
// A validation data set in which one variable has no valid value at all: the run completes, the
// variable's corrected validation values stay missing and the other variables are corrected.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::Record;
using e2e::RunResult;
using e2e::TempDir;

constexpr int nyears = 30;
constexpr int nvar = 3;
constexpr double missing = -999.0;
// The generator's limits; its temperatures are in kelvin, away from zero, since the combination
// of the corrections is multiplicative.
const double lower_limit[nvar] = {0.0, 213.15, 213.15};
const double upper_limit[nvar] = {500.0, 333.15, 333.15};

const char* program_path(const std::string& program) {
  return program == "velbrin" ? VELBRIN_EXE : ASKARN_EXE;
}

const char* const series_files[] = {"obs_cal.dat", "obs_val.dat", "model_cal.dat", "model_val.dat"};

// Writes each series file of from_dir into to_dir in the generator's layout, its records first
// passed through change.
void rewrite_series(const std::string& from_dir, const std::string& to_dir,
                    const std::function<void(std::vector<Record>&)>& change) {
  for (const char* name : series_files) {
    const std::string from = from_dir + "/" + name;
    std::vector<Record> records = e2e::read_records(from, nvar);
    change(records);
    std::string out = e2e::split_lines(e2e::read_file(from)).at(0) + "\n";
    for (const Record& r : records) {
      char record[128];
      std::snprintf(record, sizeof record, "%5d %2d %2d %10.3f %10.3f %10.3f\n", r.year, r.month,
                    r.day, r.values.at(0), r.values.at(1), r.values.at(2));
      out += record;
    }
    e2e::write_file(to_dir + "/" + name, out);
  }
}

void generate(const std::string& dir, std::vector<std::string> gaps) {
  std::vector<std::string> args = {"--years", std::to_string(nyears), "--control"};
  args.insert(args.end(), gaps.begin(), gaps.end());
  ASSERT_EQ(e2e::run_generator(dir, args).exit_status, 0);
}

// Writes the files of from_dir into to_dir with every missing value replaced by the mean of the
// valid days of its month, or, for a month without one, by the mean of that calendar month over
// the years.
void fill_gaps(const std::string& from_dir, const std::string& to_dir) {
  e2e::write_file(to_dir + "/basic.dat", e2e::read_file(from_dir + "/basic.dat"));
  rewrite_series(from_dir, to_dir, [](std::vector<Record>& records) {
    // Sums and counts of the valid values, per (year, month) and per calendar month.
    std::map<std::pair<int, int>, std::array<std::pair<double, int>, nvar>> month;
    std::map<int, std::array<std::pair<double, int>, nvar>> calendar_month;
    for (const Record& r : records) {
      for (int v = 0; v < nvar; ++v) {
        if (r.values[v] <= missing) continue;
        for (std::pair<double, int>* acc :
             {&month[{r.year, r.month}][v], &calendar_month[r.month][v]}) {
          acc->first += r.values[v];
          ++acc->second;
        }
      }
    }
    for (Record& r : records) {
      for (int v = 0; v < nvar; ++v) {
        if (r.values[v] > missing) continue;
        std::pair<double, int> acc = month[{r.year, r.month}][v];
        if (acc.second == 0) acc = calendar_month[r.month][v];
        r.values[v] = acc.first / acc.second;
      }
    }
  });
}

// The q-quantile of values (nearest rank).
double quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t rank = static_cast<std::size_t>(std::ceil(q * values.size()));
  return values[std::max<std::size_t>(rank, 1) - 1];
}

// How far the corrected days of one variable and period with gaps lie from those without, in
// units of the variable's daily SD (of the corrected series without gaps).
struct Departures {
  std::vector<double> far;         // valid days more than ten days from any gap of the period
  std::vector<double> far_filled;  // the same days of the run with the gaps filled
  std::vector<double> after;       // the first valid day after a gap of the variable
};

class MissingValuesE2E : public testing::TestWithParam<std::string> {
 protected:
  // Made here rather than at start-up, so that a run of other tests (or a listing of the tests)
  // leaves no directories behind.
  static void SetUpTestSuite() {
    whole = new TempDir("missing_whole");
    gaps = new TempDir("missing_gaps");
    filled = new TempDir("missing_filled");
    generate(whole->path(), {});
    // 1 % of the observed days and 2 % of the model days of each variable, and July 1963 of the
    // observed maximum temperature.
    generate(gaps->path(),
             {"--missing", "0.01", "--model-missing", "0.02", "--missing-month", "2:1963:7"});
    fill_gaps(gaps->path(), filled->path());
  }
  static void TearDownTestSuite() {
    delete whole;
    delete gaps;
    delete filled;
    whole = gaps = filled = nullptr;
  }
  static TempDir* whole;
  static TempDir* gaps;
  static TempDir* filled;
};

TempDir* MissingValuesE2E::whole = nullptr;
TempDir* MissingValuesE2E::gaps = nullptr;
TempDir* MissingValuesE2E::filled = nullptr;

TEST_P(MissingValuesE2E, GapsStayMissingAndMoveTheOtherDaysLittle) {
  const std::string program = program_path(GetParam());
  for (TempDir* dir : {whole, gaps, filled}) {
    const RunResult run = e2e::run_program(program, dir->path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  // Days far from a gap still move, because the statistics and samples of every scale lose the
  // values of the gaps (a month's mean of its valid days is not that of all its days), and the
  // run with the gaps filled moves them about as much. So the 99th and 99.9th percentiles of the
  // departures stay within 0.15 and 0.3 daily SDs, or within half as much again as those of the
  // filled run where that run itself moves the days further.

  for (const char* period : {"cal", "val"}) {
    SCOPED_TRACE(period);
    const std::vector<Record> raw =
        e2e::read_records((*gaps) / ("model_" + std::string(period) + ".dat"), nvar);
    const std::vector<Record> with_gaps =
        e2e::read_records((*gaps) / ("corrected_" + std::string(period) + ".dat"), nvar);
    const std::vector<Record> without =
        e2e::read_records((*whole) / ("corrected_" + std::string(period) + ".dat"), nvar);
    const std::vector<Record> gaps_filled =
        e2e::read_records((*filled) / ("corrected_" + std::string(period) + ".dat"), nvar);
    ASSERT_EQ(with_gaps.size(), raw.size());
    ASSERT_EQ(without.size(), raw.size());
    ASSERT_EQ(gaps_filled.size(), raw.size());
    const int n = static_cast<int>(raw.size());

    // Days to the nearest day with a gap of any variable.
    std::vector<int> distance(n, n);
    int last = -n;
    for (int i = 0; i < n; ++i) {
      for (double x : raw[i].values) last = x <= missing ? i : last;
      distance[i] = i - last;
    }
    last = 2 * n;
    for (int i = n - 1; i >= 0; --i) {
      for (double x : raw[i].values) last = x <= missing ? i : last;
      distance[i] = std::min(distance[i], last - i);
    }

    for (int v = 0; v < nvar; ++v) {
      SCOPED_TRACE("variable " + std::to_string(v + 1));
      double sum = 0.0, squares = 0.0;
      for (const Record& r : without) sum += r.values[v];
      for (const Record& r : without) squares += std::pow(r.values[v] - sum / n, 2);
      const double sd = std::sqrt(squares / (n - 1));
      Departures departures;
      int missing_days = 0;
      for (int i = 0; i < n; ++i) {
        const double x = with_gaps[i].values[v];
        if (raw[i].values[v] <= missing) {
          ++missing_days;
          ASSERT_EQ(x, missing) << "day " << i + 1 << " is missing in the raw data";
          continue;
        }
        ASSERT_GT(x, missing) << "day " << i + 1 << " is valid in the raw data";
        const double departure = std::fabs(x - without[i].values[v]) / sd;
        if (distance[i] > 10) {
          departures.far.push_back(departure);
          departures.far_filled.push_back(
              std::fabs(gaps_filled[i].values[v] - without[i].values[v]) / sd);
        }
        if (i > 0 && raw[i - 1].values[v] <= missing) departures.after.push_back(departure);
        // A valid day is sent to a bound only where the run without gaps has it near that bound.
        for (double bound : {lower_limit[v], upper_limit[v]}) {
          if (x == bound) {
            EXPECT_LT(std::fabs(without[i].values[v] - bound), 0.3 * sd) << "day " << i + 1;
          }
        }
      }
      EXPECT_GT(missing_days, n / 100);
      ASSERT_GT(departures.far.size(), 1000u);
      const double p99 = quantile(departures.far, 0.99);
      const double p999 = quantile(departures.far, 0.999);
      const double p99_filled = quantile(departures.far_filled, 0.99);
      const double p999_filled = quantile(departures.far_filled, 0.999);
      const double after = quantile(departures.after, 1.0);
      std::printf(
          "%s %s variable %d: far days %zu, p99 %.3f SD, p99.9 %.3f SD (gaps filled: %.3f, "
          "%.3f); after a gap %zu, max %.3f SD\n",
          GetParam().c_str(), period, v + 1, departures.far.size(), p99, p999, p99_filled,
          p999_filled, departures.after.size(), after);
      EXPECT_LT(p99, std::max(0.15, 1.5 * p99_filled));
      EXPECT_LT(p999, std::max(0.3, 1.5 * p999_filled));
      EXPECT_LT(after, 1.5);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, MissingValuesE2E, testing::Values("velbrin", "askarn"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace

namespace {

using e2e::ControlSettings;

// One variable of one validation file made missing throughout. Variable 1 is the wet-day variable.
struct EmptyValidationVariable {
  const char* name;
  bool monthly;
  const char* file;
  int variable;
  int lag0_cross;  // the lag-0 cross-correlation switch of every time scale
};

const EmptyValidationVariable empty_validation_variables[] = {
    {"DailyObservedWetDayVariable", false, "obs_val.dat", 1, 1},
    {"DailyModelWetDayVariable", false, "model_val.dat", 1, 1},
    {"DailyModelTemperatureLagZeroOnItsOwn", false, "model_val.dat", 2, -1},
    {"MonthlyObservedTemperature", true, "obs_val.dat", 3, 1},
    {"MonthlyModelWetDayVariableLagZeroOnItsOwn", true, "model_val.dat", 1, -1},
    {"MonthlyModelTemperature", true, "model_val.dat", 3, 1},
};

// The years from which Askarn no longer warns that the triannual parameters may be unstable.
constexpr int empty_nyears = 40;

// Writes the series file with each value x of variable v (1-based) of every record replaced by
// change(v, x).
void rewrite_values(const std::string& path, bool monthly,
                    const std::function<double(int, double)>& change) {
  const std::vector<std::string> lines = e2e::split_lines(e2e::read_file(path));
  std::string out = lines.at(0) + "\n";
  const int date_fields = monthly ? 2 : 3;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::istringstream fields(lines[k]);
    std::vector<std::string> tokens;
    for (std::string token; fields >> token;) tokens.push_back(token);
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      const int v = static_cast<int>(t) - date_fields + 1;
      if (v >= 1) {
        char value[32];
        std::snprintf(value, sizeof value, "%.3f", change(v, std::stod(tokens[t])));
        tokens[t] = value;
      }
      out += tokens[t] + (t + 1 < tokens.size() ? " " : "\n");
    }
  }
  e2e::write_file(path, out);
}

// Generated data with every correction switched on, the triannual one included, and a wet-day
// rule for variable 1; the temperatures in kelvin, within the generator's limits.
void generate_every_switch(const std::string& dir, const EmptyValidationVariable& row,
                           ControlSettings& settings) {
  ASSERT_EQ(e2e::run_generator(
                dir, {"--years", std::to_string(empty_nyears), "--cal-start", "1979", "--val-start",
                      "1990", "--seed", "13", "--kind", row.monthly ? "monthly" : "daily"})
                .exit_status,
            0);
  settings.nyears = {empty_nyears, empty_nyears, empty_nyears, empty_nyears};
  settings.start_year = {1979, 1990, 1979, 1990};
  settings.data_kind = row.monthly ? 1 : 0;
  settings.n_iterations = 1;
  for (auto& scale : settings.nesting) scale = {1, 1, 1, row.lag0_cross, 1};
  settings.limits = {{0.0f, 5000.0f, 1, 1, 0.1f},
                     {static_cast<float>(lower_limit[1]), static_cast<float>(upper_limit[1])},
                     {static_cast<float>(lower_limit[2]), static_cast<float>(upper_limit[2])}};
  e2e::write_file(dir + "/basic.dat", e2e::control_file_text(settings));
}

double mean(const std::vector<std::vector<double>>& values, int v) {
  double sum = 0.0;
  for (const std::vector<double>& record : values) sum += record.at(v);
  return sum / values.size();
}

double sd(const std::vector<std::vector<double>>& values, int v) {
  const double m = mean(values, v);
  double squares = 0.0;
  for (const std::vector<double>& record : values) squares += std::pow(record.at(v) - m, 2);
  return std::sqrt(squares / values.size());
}

TEST(EmptyValidationVariableE2E, RunCompletesAndTheVariableStaysMissing) {
  constexpr int nvar = 3;
  for (const EmptyValidationVariable& row : empty_validation_variables) {
    for (const char* program : {VELBRIN_EXE, ASKARN_EXE}) {
      SCOPED_TRACE(std::string(row.name) + " " + program);
      TempDir whole{"empty_variable_whole"};
      TempDir empty{"empty_variable"};
      ControlSettings settings;
      generate_every_switch(whole.path(), row, settings);
      generate_every_switch(empty.path(), row, settings);
      rewrite_values(empty / row.file, row.monthly,
                     [&](int v, double x) { return v == row.variable ? missing : x; });
      for (TempDir* dir : {&whole, &empty}) {
        const RunResult run = e2e::run_program(program, dir->path());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
      }

      for (const std::string& name : e2e::run_output_files()) {
        std::string text = e2e::read_file(empty / name);
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(text.find("nan"), std::string::npos) << name;
        EXPECT_EQ(text.find("inf"), std::string::npos) << name;
        // A decade factor of 1000000 is written as asterisks by the plot factor format.
        if (name.find("stats") == 0) {
          EXPECT_EQ(text.find('*'), std::string::npos) << name;
        }
      }

      const std::vector<e2e::Date> dates = e2e::calendar(1990, empty_nyears, row.monthly);
      const std::string header =
          e2e::read_series(whole / "model_val.dat", nvar, row.monthly).header;
      const auto corrected =
          e2e::check_corrected_file(empty / "corrected_val.dat", header, dates, nvar, row.monthly);
      const auto corrected_whole =
          e2e::check_corrected_file(whole / "corrected_val.dat", header, dates, nvar, row.monthly);
      ASSERT_EQ(corrected.size(), dates.size());
      ASSERT_EQ(corrected_whole.size(), dates.size());
      const bool observed = std::string(row.file) == "obs_val.dat";
      // The observed validation data feed the statistics files alone; nor do the model's
      // validation data reach the calibration period, but for the draws of the wet-day rule.
      if (observed || row.variable != 1) {
        EXPECT_EQ(e2e::read_file(empty / "corrected_cal.dat"),
                  e2e::read_file(whole / "corrected_cal.dat"));
      }
      if (observed) {
        EXPECT_EQ(e2e::read_file(empty / "corrected_val.dat"),
                  e2e::read_file(whole / "corrected_val.dat"));
        continue;
      }
      for (int v = 0; v < nvar; ++v) {
        SCOPED_TRACE("variable " + std::to_string(v + 1));
        std::set<double> values;
        for (const std::vector<double>& record : corrected) values.insert(record.at(v));
        if (v + 1 == row.variable) {
          EXPECT_EQ(values, std::set<double>{missing});
          continue;
        }
        EXPECT_GT(*values.begin(), missing);
        const double shift =
            (mean(corrected, v) - mean(corrected_whole, v)) / sd(corrected_whole, v);
        const double spread = sd(corrected, v) / sd(corrected_whole, v);
        std::printf("%s %s variable %d: mean moved by %.3f SD, SD ratio %.3f\n", row.name, program,
                    v + 1, shift, spread);
        // The empty variable enters the cross-correlation walk as missing values do, with an
        // anomaly of 0; taken at its missing value it would pull the others off by many SDs.
        EXPECT_LT(std::fabs(shift), 0.1);
        EXPECT_LT(std::fabs(spread - 1.0), 0.1);
      }
    }
  }
}

}  // namespace
