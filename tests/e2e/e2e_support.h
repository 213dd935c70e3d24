#pragma once
// Helpers of the end-to-end tests: temporary working directories, files written and read back,
// programs run with their console captured, and control files built from settings.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// A fresh directory under /tmp, removed with everything in it when the object goes, unless
// keep() was called (handy when a test fails and its files are wanted).
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "e2e");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void keep() { keep_ = true; }

 private:
  std::string path_;
  bool keep_ = false;
};

// Writes the bytes as they are (no line-ending translation); fails the test when it cannot.
void write_file(const std::string& path, const std::string& contents);
// The whole file as bytes; an empty text (and a test failure) when it cannot be read.
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// How a program ended and what it wrote on standard output and standard error.
struct RunResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  int signal = 0;        // the signal that ended it, if any
  std::string out;
  std::string err;
};

// Runs the program with the arguments in working_dir, with no standard input, and waits for it.
RunResult run_program(const std::string& program, const std::string& working_dir,
                      const std::vector<std::string>& args = {});

// Runs the example data generator (make_example_data) with --out out_dir and the arguments.
RunResult run_generator(const std::string& out_dir, const std::vector<std::string>& args = {});

// The lines of a text without their endings. crlf_only becomes false when any line, the last
// one included, does not end with CR LF.
std::vector<std::string> split_lines(const std::string& text, bool* crlf_only = nullptr);

// Limits record of one variable of the control file.
struct VariableLimits {
  float lower = -1.0e6f;
  float upper = 1.0e6f;
  int aggregation = 0;
  int threshold_switch = 0;
  float threshold = 0.0f;  // written only when threshold_switch > 0
};

// The settings of a control file "basic.dat"; control_file_text() lays them out record by
// record. File names are written as they are, on lines of their own.
struct ControlSettings {
  // Data sets in the order model_cal, model_val, obs_cal, obs_val.
  std::array<int, 4> nyears = {2, 2, 2, 2};
  std::array<int, 4> start_year = {2000, 2002, 2000, 2002};
  std::string obs_cal_file = "obs_cal.dat";
  std::string obs_val_file = "obs_val.dat";
  std::string model_cal_file = "model_cal.dat";
  std::string model_val_file = "model_val.dat";
  std::string corrected_cal_file = "corrected_cal.dat";
  std::string corrected_val_file = "corrected_val.dat";
  std::string stats_raw_cal_file = "stats_raw_cal.txt";
  std::string stats_raw_val_file = "stats_raw_val.txt";
  std::string stats_corrected_cal_file = "stats_corrected_cal.txt";
  std::string stats_corrected_val_file = "stats_corrected_val.txt";
  int nvar = 3;
  int data_kind = 0;  // 0 daily, 1 monthly
  int n_iterations = 1;
  float missing_value = -999.0f;
  int window_half_width = 15;                         // daily data only
  std::array<int, 4> calendar_switch = {0, 0, 0, 0};  // daily data only
  // (time scale 1 daily .. 5 triannual) by (correction type 1 mean .. 5 lag-1 cross); the daily
  // row is written for daily data only.
  std::array<std::array<int, 5>, 5> nesting = {};
  std::vector<std::vector<int>> seasons = {{12, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
  std::vector<VariableLimits> limits;  // nvar records; missing ones get the defaults
  // month_length_table[month - 1][data set - 1], written when the calendar switches add up to
  // more than 0 (daily data).
  std::array<std::array<int, 4>, 12> month_length_table = {};
};

std::string control_file_text(const ControlSettings& settings);

// The ten files a run with the default ControlSettings names writes.
const std::vector<std::string>& run_output_files();

// Generates nyears of daily data per data set, calibration from 1979 and validation from 1990,
// with the generator seed and temperatures in degrees C, and sets the settings up for them: one
// iteration, no wet-day rule, wide limits.
void generate_daily_data(const std::string& dir, int nyears, const std::string& seed,
                         ControlSettings& settings);

// A time step of a series: calendar year, month and day (1 for monthly data).
struct Date {
  int year, month, day;
};

// The time steps of a data set in the standard (Gregorian) calendar: every day, or every month.
std::vector<Date> calendar(int start_year, int nyears, bool monthly);

// A series file as the generator writes it: a header line and whitespace-separated records.
struct Series {
  std::string header;
  std::vector<std::vector<double>> values;  // per record, the nvar variables only
};
Series read_series(const std::string& path, int nvar, bool monthly);

// Whether an 18-column field is written as G18.8 writes a value.
bool is_g18_8(const std::string& field);

// Checks a corrected series file line by line (CR LF endings, the raw header filled up to 280
// characters, one record per date in the record format) and gives its values per record.
std::vector<std::vector<double>> check_corrected_file(const std::string& path,
                                                      const std::string& raw_header,
                                                      const std::vector<Date>& dates, int nvar,
                                                      bool monthly);

// A record of a daily series file: its date and the values of its variables.
struct Record {
  int year, month, day;
  std::vector<double> values;
};

// The records of a daily series file (raw or corrected), header line skipped; at most nvar values
// each.
std::vector<Record> read_records(const std::string& path, int nvar);

// Monthly means of variable v (0-based), keyed by (year, month).
std::map<std::pair<int, int>, double> monthly_means(const std::vector<Record>& records, int v);

// Mean over the years of the annual means formed as the cores form them: monthly means of the
// days, seasonal means of the months of each season within the calendar year, annual means of the
// four seasons (so, with the standard seasons, the mean of the twelve monthly means).
double mean_of_annual_means(const std::vector<Record>& records, int v);

// Expects each of the nvar variables' mean of annual means to be biased in the raw series and to
// match the observed one in the corrected series, up to the input jitter.
void expect_observed_annual_means(const std::vector<Record>& observed,
                                  const std::vector<Record>& raw,
                                  const std::vector<Record>& corrected, int nvar);

// Lag-1 autocorrelation of variable a, lag-0 cross-correlation of a with b and lag-1
// cross-correlation of a with b one time step before, of the anomalies from each calendar day's
// (or calendar month's) mean over the years.
struct Correlations {
  double lag1, cross, lag1_cross;
};

Correlations anomaly_correlations(const std::vector<std::vector<double>>& values,
                                  const std::vector<Date>& dates, int a, int b, int nvar);

// The files of one run on generated data: the generator's series and the checked corrected ones.
struct RunFiles {
  Series obs_cal, model_cal, model_val;
  std::vector<std::vector<double>> corrected_cal, corrected_val;
};

// Fixture that generates data for both periods, sets the control file up for them and runs one
// program on them.
class GeneratedRunTest : public testing::Test {
 protected:
  GeneratedRunTest(std::string program, const std::string& dir_prefix, int nvar, int cal_start,
                   int val_start);

  // Generates nyears of data per data set, temperatures in degrees C, and sets the control file
  // up for them.
  void generate(int nyears, bool monthly, const std::vector<std::string>& extra = {});
  // Runs the program with the settings; gives the series it read and the ones it wrote.
  RunFiles run();

  TempDir dir;
  ControlSettings settings;
  int nyears_ = 0;
  bool monthly_ = false;

 private:
  std::string program_;
  int nvar_, cal_start_, val_start_;
};

// The days of a data set on an own calendar of the month lengths (no leap years).
std::vector<Date> own_calendar(int start_year, int nyears, const std::array<int, 12>& lengths);

// Rewrites the records of a series file, one per line after the header line, to carry the dates
// in order, their values kept as written; the records beyond the dates are left out.
void redate_series(const std::string& path, const std::vector<Date>& dates, bool monthly);

}  // namespace e2e
