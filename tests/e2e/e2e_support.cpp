/*
 * Runs a data generator and a program under test in temporary directories, then reads, checks and
 * compares the text files involved. A GeneratedRunTest works in two steps: generate() fills its
 * directory and its settings, then run() turns the settings into a control file, starts the
 * program beside it and returns the parsed inputs and checked outputs. Settings changed between
 * the two calls therefore reach the program. Many failures are reported without stopping the test,
 * so results can come back empty or short. The remaining helpers build calendars, rewrite dates
 * and compute the means and correlations used to judge corrected series.
 */
#include "e2e_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace e2e {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "_XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs the writable buffer of pattern and
  // a name that ends in them. With the prefix e2e_capture the result is /tmp/e2e_capture_ plus six
  // characters.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory " << pattern;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  if (keep_) return;
  // The overload with an error code does not report a file system error by throwing, which would
  // end the process if it left this destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& contents) {
  // Binary mode keeps line ends as given, so the bytes on disk are exactly those of contents.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return std::string();
  }
  std::ostringstream contents;
  // Inserting an empty buffer sets the fail bit of contents, but str() still gives the right
  // answer, an empty string.
  contents << in.rdbuf();
  return contents.str();
}

bool file_exists(const std::string& path) { return fs::exists(path); }

// Output goes to files in a separate temporary directory instead of pipes, so a talkative program
// cannot block on a full pipe while the parent waits. That directory lives until this function
// returns, after both files are read.
RunResult run_program(const std::string& program, const std::string& working_dir,
                      const std::vector<std::string>& args) {
  RunResult result;
  TempDir capture("e2e_capture");
  const std::string out_path = capture / "stdout";
  const std::string err_path = capture / "stderr";
  // The child inherits a copy of unflushed stdio buffers; flushing first leaves nothing in them
  // that could be written twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  if (child == 0) {
    // A program that reads standard input gets end of file at once instead of waiting for a
    // terminal.
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child must leave through _exit: returning would run the destructor of capture and
    // continue the test in a second process. Status 126 marks a failed setup, 127 a failed execv.
    // Since chdir comes before execv, a relative program path is resolved against working_dir.
    if (in < 0 || out < 0 || err < 0 || chdir(working_dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // execv needs a null pointer after the last argument. The pointers refer to the strings in
    // program and args, which outlive the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt waitpid, which then returns -1. Waiting again makes sure the child has
  // ended before its output files are read.
  while (waitpid(child, &status, 0) < 0) {
  }
  // A child either exits or is killed by a signal, so one of the two fields keeps its default
  // value.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

RunResult run_generator(const std::string& out_dir, const std::vector<std::string>& args) {
#ifdef GENERATOR_EXE
  // The output directory is passed as an argument while the generator runs in the current
  // directory of the test, so a relative out_dir is resolved there.
  std::vector<std::string> all = {"--out", out_dir};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(GENERATOR_EXE, fs::current_path().string(), all);
#else
  (void)out_dir;
  (void)args;
  ADD_FAILURE() << "the example data generator is not part of this build";
  return RunResult();
#endif
}

// Accepts LF and CR LF and strips both. A final line end adds no empty line, and a last line
// without one still counts but clears crlf_only: "a\r\nb" gives a and b with crlf_only false.
// Empty text gives no lines and crlf_only true.
std::vector<std::string> split_lines(const std::string& text, bool* crlf_only) {
  std::vector<std::string> lines;
  bool all_crlf = true;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t stop = end == std::string::npos ? text.size() : end;
    // Without stop > start, an empty first line would look at the character before the text.
    bool crlf = end != std::string::npos && stop > start && text[stop - 1] == '\r';
    if (crlf) --stop;
    all_crlf = all_crlf && crlf;
    lines.push_back(text.substr(start, stop - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  if (crlf_only != nullptr) *crlf_only = all_crlf;
  return lines;
}

std::string control_file_text(const ControlSettings& s) {
  std::ostringstream out;
  auto line = [&](const std::string& text) { out << text << "\n"; };
  // Index 0 is raw calibration, 1 raw validation, 2 observed calibration and 3 observed
  // validation. The control file lists the observed sets first, hence the order 2, 3, 0, 1 of the
  // calls below.
  auto years = [&](int set) { out << s.nyears[set] << " " << s.start_year[set] << "\n"; };
  line("End-to-end test control file");
  line("Observed calibration data: years, start year");
  years(2);
  line("Observed calibration data file");
  line(s.obs_cal_file);
  line("-");
  line("Observed validation data: years, start year");
  years(3);
  line("Observed validation data file");
  line(s.obs_val_file);
  line("-");
  line("Raw calibration data: years, start year");
  years(0);
  line("Raw calibration data file");
  line(s.model_cal_file);
  line("Statistics, observed against raw, calibration");
  line(s.stats_raw_cal_file);
  line("Corrected calibration data file");
  line(s.corrected_cal_file);
  line("Statistics, observed against corrected, calibration");
  line(s.stats_corrected_cal_file);
  line("-");
  line("Raw validation data: years, start year");
  years(1);
  line("Raw validation data file");
  line(s.model_val_file);
  line("Statistics, observed against raw, validation");
  line(s.stats_raw_val_file);
  line("Corrected validation data file");
  line(s.corrected_val_file);
  line("Statistics, observed against corrected, validation");
  line(s.stats_corrected_val_file);
  line("Number of variables");
  out << s.nvar << "\n";
  line("Data kind");
  out << s.data_kind << "\n";
  line("Iterations");
  out << s.n_iterations << "\n";
  line("Missing value");
  char value[64];
  // Nine significant digits are enough to bring a 32-bit float back unchanged.
  std::snprintf(value, sizeof value, "%.9g", s.missing_value);
  line(value);
  line("Reserved");
  line("0");
  // Stays 0 for other data kinds and when all switches are 0; the month length table at the end is
  // written only if it is positive.
  int calendar_sum = 0;
  if (s.data_kind == 0) {
    line("Window half-width");
    out << s.window_half_width << "\n";
    line("Calendar switches");
    for (int c : s.calendar_switch) {
      out << c << " ";
      calendar_sum += c;
    }
    out << "\n";
  }
  line("Nesting table");
  line("Label       Mean SD Lag1 Lag0 Lag1x");
  const char* labels[5] = {"Daily       ", "Monthly     ", "Quarterly   ", "Annual      ",
                           "Triannual   "};
  // Data of a kind other than 0 has no daily row, so the table starts at scale 1 and has four rows
  // instead of five.
  for (int scale = s.data_kind == 0 ? 0 : 1; scale < 5; ++scale) {
    out << labels[scale];
    for (int type = 0; type < 5; ++type) out << " " << s.nesting[scale][type];
    out << "\n";
  }
  line("Number of seasons");
  out << s.seasons.size() << "\n";
  line("Months per season");
  for (const auto& season : s.seasons) out << season.size() << " ";
  out << "\n";
  line("Months of each season");
  for (const auto& season : s.seasons) {
    for (int month : season) out << month << " ";
    out << "\n";
  }
  line("Limits");
  line("number lower upper aggregation threshold-switch [threshold]");
  line("-");
  line("-");
  for (int v = 1; v <= s.nvar; ++v) {
    // Variables are numbered from 1. Those beyond the end of s.limits get default limits: with
    // nvar 4 and three entries, variable 4 uses VariableLimits().
    const VariableLimits limits =
        v <= static_cast<int>(s.limits.size()) ? s.limits[v - 1] : VariableLimits();
    std::snprintf(value, sizeof value, "%d %.9g %.9g %d %d", v, limits.lower, limits.upper,
                  limits.aggregation, limits.threshold_switch);
    out << value;
    // The threshold is an optional last column. Variable 1 with limits 0 and 5000, aggregation 1
    // and switch 0 gives the line "1 0 5000 1 0".
    if (limits.threshold_switch > 0) {
      std::snprintf(value, sizeof value, " %.9g", limits.threshold);
      out << value;
    }
    out << "\n";
  }
  if (s.data_kind == 0 && calendar_sum > 0) {
    line("Month lengths of the four data sets");
    for (const auto& month : s.month_length_table) {
      for (int days : month) out << days << " ";
      out << "\n";
    }
  }
  return out.str();
}

namespace {
// Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
}  // namespace

// The time steps of a data set in the standard calendar: every day, or every month.
std::vector<Date> calendar(int start_year, int nyears, bool monthly) {
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<Date> dates;
  for (int year = start_year; year < start_year + nyears; ++year) {
    for (int month = 1; month <= 12; ++month) {
      // A month counts as one step with day 1 in monthly data. In daily data February 1980 gets 28
      // + 1 = 29 days.
      const int days = monthly ? 1 : lengths[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
      for (int day = 1; day <= days; ++day) dates.push_back({year, month, day});
    }
  }
  return dates;
}

// Keeps one entry per line after the header, even for a blank or short line, whose entry then has
// fewer than nvar values. Indexes therefore stay in step with the lines of the file.
Series read_series(const std::string& path, int nvar, bool monthly) {
  Series series;
  std::istringstream in(read_file(path));
  std::getline(in, series.header);
  const int date_fields = monthly ? 2 : 3;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double field = 0.0;
    std::vector<double> values;
    // With monthly data and three variables, five fields are read and the first two, the date, are
    // dropped.
    for (int i = 0; i < date_fields + nvar && fields >> field; ++i) {
      if (i >= date_fields) values.push_back(field);
    }
    series.values.push_back(values);
  }
  return series;
}

// One value field written with G18.8: right-aligned, either fixed form with 8 significant digits
// and 4 trailing blanks, or exponent form .ddddddddE+nn, a minus sign directly before it.
bool is_g18_8(const std::string& field) {
  if (field.size() != 18) return false;
  std::size_t at = field.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  // The sign is skipped before the body is measured, so it does not count towards the digits or
  // the mantissa width.
  if (field[at] == '-') ++at;
  // The body takes columns 1 to 14; then either 4 blanks or E, a sign and two digits.
  const bool exponent = field[14] == 'E';
  const std::size_t end = 14;
  if (!exponent && field.compare(14, 4, "    ") != 0) return false;
  // The mantissa must begin with the point and end right before the E, which takes 9 columns. In "
  // .12345678E+02" at is 5 and 14 - 5 = 9.
  if (exponent && (field[at] != '.' || end - at != 9)) return false;
  int digits = 0, points = 0;
  // Leading blanks are already skipped, so a blank found here means the number is not aligned to
  // column 14 and the field is rejected.
  for (std::size_t i = at; i < end; ++i) {
    if (field[i] == '.') {
      ++points;
    } else if (field[i] >= '0' && field[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (exponent) {
    return (field[15] == '+' || field[15] == '-') && std::isdigit(field[16]) &&
           std::isdigit(field[17]);
  }
  // For example "     12.345678    " has one point and eight digits; 12.34567 followed by a blank
  // would fail in the loop.
  return points == 1 && digits == 8;
}

// Checks a corrected series file line by line and gives its values, per record.
std::vector<std::vector<double>> check_corrected_file(const std::string& path,
                                                      const std::string& raw_header,
                                                      const std::vector<Date>& dates, int nvar,
                                                      bool monthly) {
  bool crlf_only = false;
  const std::vector<std::string> lines = split_lines(read_file(path), &crlf_only);
  EXPECT_TRUE(crlf_only) << path << ": every line ends with CR LF";
  std::vector<std::vector<double>> values;
  if (lines.empty()) {
    ADD_FAILURE() << path << " is empty";
    return values;
  }
  // The expected header is exactly 280 columns: a longer raw header is cut, and one of 40 columns
  // gets 240 blanks.
  std::string header = raw_header.substr(0, 280);
  header.resize(280, ' ');
  EXPECT_EQ(lines[0], header) << path << ": the header line";
  EXPECT_EQ(lines.size(), dates.size() + 1) << path << ": one record per time step";
  const std::size_t date_width = monthly ? 8 : 11;
  // A wrong number of records is reported above; the loop still checks those present on both
  // sides.
  for (std::size_t k = 0; k < dates.size() && k + 1 < lines.size(); ++k) {
    const std::string& line = lines[k + 1];
    char date[32];
    if (monthly) {
      std::snprintf(date, sizeof date, "%5d%3d", dates[k].year, dates[k].month);
    } else {
      std::snprintf(date, sizeof date, "%5d%3d%3d", dates[k].year, dates[k].month, dates[k].day);
    }
    // The length is tested first, so the substr calls for the fields below stay inside the line. A
    // daily record with three variables has 11 + 3 * 18 = 65 columns. The first mismatch ends the
    // check, and the result is then shorter than dates.
    if (line.size() != date_width + 18 * nvar || line.substr(0, date_width) != date) {
      ADD_FAILURE() << path << " record " << k + 1 << " is not " << date << " and " << nvar
                    << " values of 18 columns: '" << line << "'";
      return values;
    }
    std::vector<double> record;
    for (int v = 0; v < nvar; ++v) {
      const std::string field = line.substr(date_width + 18 * v, 18);
      // A badly formed field is reported but still converted, so each record returned has nvar
      // values.
      EXPECT_TRUE(is_g18_8(field))
          << path << " record " << k + 1 << " value " << v + 1 << ": '" << field << "'";
      record.push_back(std::strtod(field.c_str(), nullptr));
    }
    values.push_back(record);
  }
  return values;
}

const std::vector<std::string>& run_output_files() {
  // Built once at the first call, so the returned reference stays valid for later callers.
  static const std::vector<std::string> names = {"corrected_cal.dat",
                                                 "corrected_val.dat",
                                                 "stats_raw_cal.txt",
                                                 "stats_raw_val.txt",
                                                 "stats_corrected_cal.txt",
                                                 "stats_corrected_val.txt",
                                                 "P1_fact.plt",
                                                 "P2_fact.plt",
                                                 "P3_fact.plt",
                                                 "P4_fact.plt"};
  return names;
}

void generate_daily_data(const std::string& dir, int nyears, const std::string& seed,
                         ControlSettings& settings) {
  // A failed ASSERT returns from this function at once and leaves settings unchanged. Callers that
  // go on need to check for a fatal failure themselves.
  ASSERT_EQ(run_generator(dir, {"--years", std::to_string(nyears), "--cal-start", "1979",
                                "--val-start", "1990", "--seed", seed, "--celsius"})
                .exit_status,
            0);
  settings.nyears = {nyears, nyears, nyears, nyears};
  settings.start_year = {1979, 1990, 1979, 1990};
  settings.n_iterations = 1;
  settings.limits = {{0.0f, 5000.0f, 1, 0, 0.0f}, {-100.0f, 100.0f}, {-100.0f, 100.0f}};
}

std::vector<Record> read_records(const std::string& path, int nvar) {
  std::vector<Record> records;
  std::istringstream in(read_file(path));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Record record;
    // Lines without three readable date fields, such as blank ones, are skipped. The third field
    // is taken as a day, so this reader suits daily files only.
    if (!(fields >> record.year >> record.month >> record.day)) continue;
    double value = 0.0;
    for (int v = 0; v < nvar && fields >> value; ++v) record.values.push_back(value);
    records.push_back(record);
  }
  return records;
}

// Every record must hold more than v values, since the index is not checked. A new map entry
// starts at zero, and it exists only once a record has been added, so the division never meets a
// count of 0.
std::map<std::pair<int, int>, double> monthly_means(const std::vector<Record>& records, int v) {
  std::map<std::pair<int, int>, std::pair<double, int>> sums;
  for (const Record& r : records) {
    auto& sum = sums[{r.year, r.month}];
    sum.first += r.values[v];
    sum.second += 1;
  }
  std::map<std::pair<int, int>, double> means;
  for (const auto& [key, sum] : sums) means[key] = sum.first / sum.second;
  return means;
}

double mean_of_annual_means(const std::vector<Record>& records, int v) {
  std::map<int, double> years;
  // Each month weighs one twelfth whatever its length. Years must be complete, because a missing
  // month counts as zero: six months with mean 10 give 5. Without records the final division
  // yields NaN, which fails the comparisons that use it.
  for (const auto& [key, mean] : monthly_means(records, v)) years[key.first] += mean / 12.0;
  double total = 0.0;
  for (const auto& [year, mean] : years) total += mean;
  return total / years.size();
}

void expect_observed_annual_means(const std::vector<Record>& observed,
                                  const std::vector<Record>& raw,
                                  const std::vector<Record>& corrected, int nvar) {
  for (int v = 0; v < nvar; ++v) {
    const double target = mean_of_annual_means(observed, v);
    // The model is biased; the correction removes the bias up to the input jitter.
    EXPECT_GT(std::fabs(mean_of_annual_means(raw, v) - target), 0.05) << v + 1;
    // The tolerance is relative plus a small absolute part that matters for targets near zero. A
    // target of 10 allows 2e-4 * 10 + 1e-4 = 0.0021.
    EXPECT_NEAR(mean_of_annual_means(corrected, v), target, 2e-4 * std::fabs(target) + 1e-4)
        << v + 1;
  }
}

// Anomalies are departures from the mean of the same calendar day over all years, which removes
// the seasonal cycle before correlating. Needs at least one date and a full record in values for
// each date.
Correlations anomaly_correlations(const std::vector<std::vector<double>>& values,
                                  const std::vector<Date>& dates, int a, int b, int nvar) {
  std::map<std::pair<int, int>, std::vector<double>> cell_mean;
  std::map<std::pair<int, int>, int> cell_count;
  for (std::size_t k = 0; k < dates.size(); ++k) {
    // Holds sums, not means, until the second loop divides by the count. A day that occurs once,
    // such as 29 February in a four-year set, gets an anomaly of exactly 0.
    auto& mean = cell_mean[{dates[k].month, dates[k].day}];
    mean.resize(nvar);
    for (int v = 0; v < nvar; ++v) mean[v] += values[k][v];
    ++cell_count[{dates[k].month, dates[k].day}];
  }
  std::vector<double> xa, xb;
  for (std::size_t k = 0; k < dates.size(); ++k) {
    const auto cell = std::make_pair(dates[k].month, dates[k].day);
    xa.push_back(values[k][a] - cell_mean[cell][a] / cell_count[cell]);
    xb.push_back(values[k][b] - cell_mean[cell][b] / cell_count[cell]);
  }
  auto correlation = [](const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      mx += x[i] / x.size();
      my += y[i] / y.size();
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      sxy += (x[i] - mx) * (y[i] - my);
      sxx += (x[i] - mx) * (x[i] - mx);
      syy += (y[i] - my) * (y[i] - my);
    }
    // A series without variation makes this 0 / 0, so the result is NaN.
    return sxy / std::sqrt(sxx * syy);
  };
  // Gives, in order, a against itself one step earlier, a against b at the same step, and a
  // against b one step earlier. Dropping the first element of one series and the last of the other
  // pairs step k with k - 1, so five steps give four pairs.
  return {correlation(std::vector<double>(xa.begin() + 1, xa.end()),
                      std::vector<double>(xa.begin(), xa.end() - 1)),
          correlation(xa, xb),
          correlation(std::vector<double>(xa.begin() + 1, xa.end()),
                      std::vector<double>(xb.begin(), xb.end() - 1))};
}

GeneratedRunTest::GeneratedRunTest(std::string program, const std::string& dir_prefix, int nvar,
                                   int cal_start, int val_start)
    : dir(dir_prefix),
      program_(std::move(program)),
      nvar_(nvar),
      cal_start_(cal_start),
      val_start_(val_start) {}

void GeneratedRunTest::generate(int nyears, bool monthly, const std::vector<std::string>& extra) {
  // Stored for run(), which needs both to parse the files and to build the expected dates;
  // generate() must come first.
  nyears_ = nyears;
  monthly_ = monthly;
  std::vector<std::string> args = {
      "--years",     std::to_string(nyears),        "--cal-start", std::to_string(cal_start_),
      "--val-start", std::to_string(val_start_),    "--seed",      "3",
      "--kind",      monthly ? "monthly" : "daily", "--celsius"};
  // Extra arguments follow the defaults, with the seed fixed in the code.
  args.insert(args.end(), extra.begin(), extra.end());
  ASSERT_EQ(run_generator(dir.path(), args).exit_status, 0);
  settings.nyears = {nyears, nyears, nyears, nyears};
  settings.start_year = {cal_start_, val_start_, cal_start_, val_start_};
  settings.data_kind = monthly ? 1 : 0;
  settings.window_half_width = 10;
  settings.n_iterations = 1;
  // No wet-day rule and wide limits: the corrections alone shape the result.
  settings.limits = {{0.0f, 5000.0f, 1, 0, 0.0f}, {-100.0f, 100.0f}, {-100.0f, 100.0f}};
}

RunFiles GeneratedRunTest::run() {
  write_file(dir / "basic.dat", control_file_text(settings));
  const RunResult result = run_program(program_, dir.path());
  // Not fatal, so a failed program leads on to the file checks, which report missing outputs as
  // well. Callers should check the sizes in the result before indexing.
  EXPECT_EQ(result.exit_status, 0) << result.err;
  RunFiles r;
  r.obs_cal = read_series(dir / "obs_cal.dat", nvar_, monthly_);
  r.model_cal = read_series(dir / "model_cal.dat", nvar_, monthly_);
  r.model_val = read_series(dir / "model_val.dat", nvar_, monthly_);
  // Expected dates come from the standard calendar and the constructor's start years, not from
  // settings, so a run whose output follows another calendar fails here.
  r.corrected_cal = check_corrected_file(dir / "corrected_cal.dat", r.model_cal.header,
                                         calendar(cal_start_, nyears_, monthly_), nvar_, monthly_);
  r.corrected_val = check_corrected_file(dir / "corrected_val.dat", r.model_val.header,
                                         calendar(val_start_, nyears_, monthly_), nvar_, monthly_);
  return r;
}

// The lengths hold for every year without a leap day: twelve times 30 gives 360 days a year. A
// length of 0 leaves the month out.
std::vector<Date> own_calendar(int start_year, int nyears, const std::array<int, 12>& lengths) {
  std::vector<Date> dates;
  for (int year = start_year; year < start_year + nyears; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= lengths[month - 1]; ++day) dates.push_back({year, month, day});
    }
  }
  return dates;
}

void redate_series(const std::string& path, const std::vector<Date>& dates, bool monthly) {
  const std::vector<std::string> lines = split_lines(read_file(path));
  // Guards the access to lines[k + 1] below. Surplus records are allowed and dropped, as when 365
  // days are redated to 360.
  ASSERT_GE(lines.size(), dates.size() + 1) << path;
  std::string text = lines[0] + "\n";
  for (std::size_t k = 0; k < dates.size(); ++k) {
    // The values follow the last date field.
    const std::string& line = lines[k + 1];
    // Each pass skips blanks and then one date field. For "1979 1 2 3.5" end moves to 4, 6 and 8,
    // and the tail " 3.5" is kept. A line that ends too early leaves end at npos.
    std::size_t end = 0;
    for (int field = 0; field < (monthly ? 2 : 3); ++field) {
      end = line.find_first_not_of(" \t", end);
      end = line.find_first_of(" \t", end);
    }
    ASSERT_NE(end, std::string::npos) << path << ", record " << k + 1;
    const Date& date = dates[k];
    text += std::to_string(date.year) + " " + std::to_string(date.month) +
            (monthly ? "" : " " + std::to_string(date.day)) + line.substr(end) + "\n";
  }
  // Written only after every record has passed, so a failed assertion leaves the file as it was.
  // Line ends become plain LF.
  write_file(path, text);
}

}  // namespace e2e
