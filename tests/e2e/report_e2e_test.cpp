// The statistics report end to end: a run of either program writes the four statistics files and
// the four plot factor files, every line ending with CR LF and no field holding a non-number or
// an overflow; the statistics of the raw data (files 1 and 2) do not depend on the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::ControlSettings;
using e2e::RunResult;
using e2e::TempDir;

constexpr int nvar = 3;
constexpr int nyears = 4;

const char* const stats_files[] = {"stats_raw_cal.txt", "stats_raw_val.txt",
                                   "stats_corrected_cal.txt", "stats_corrected_val.txt"};
const char* const plot_files[] = {"P1_fact.plt", "P2_fact.plt", "P3_fact.plt", "P4_fact.plt"};

// Generates the data in a directory of the program's own and runs it there.
void run_in(const std::string& work, const char* program, bool monthly, int years = nyears,
            int seed = 11) {
  std::filesystem::create_directories(work);
  std::vector<std::string> args = {
      "--nvar", std::to_string(nvar), "--years",  std::to_string(years), "--cal-start",
      "1979",   "--val-start",        "1996",     "--missing",           "0.05",
      "--seed", std::to_string(seed), "--celsius"};
  if (monthly) {
    args.push_back("--kind");
    args.push_back("monthly");
  }
  ASSERT_EQ(e2e::run_generator(work, args).exit_status, 0);
  ControlSettings settings;
  settings.nvar = nvar;
  settings.data_kind = monthly ? 1 : 0;
  settings.nyears = {years, years, years, years};
  settings.start_year = {1979, 1996, 1979, 1996};
  settings.limits = {
      {0.0f, 5000.0f, 1, 1, monthly ? 30.0f : 0.1f}, {-100.0f, 100.0f}, {-100.0f, 100.0f}};
  if (!monthly) settings.nesting[0] = {1, 1, 1, 1, 1};
  settings.nesting[1] = {1, 1, 1, 1, 1};
  settings.nesting[3] = {1, 1, 0, 1, 0};
  e2e::write_file(work + "/basic.dat", e2e::control_file_text(settings));
  const RunResult run = e2e::run_program(program, work);
  ASSERT_EQ(run.exit_status, 0) << run.err;
}

// Checks the lines of one output file; gives them.
std::vector<std::string> checked_lines(const std::string& path) {
  EXPECT_TRUE(e2e::file_exists(path)) << path;
  bool crlf_only = false;
  std::vector<std::string> lines = e2e::split_lines(e2e::read_file(path), &crlf_only);
  EXPECT_TRUE(crlf_only) << path;
  EXPECT_FALSE(lines.empty()) << path;
  for (const std::string& line : lines) {
    for (const char* bad : {"nan", "NaN", "NAN", "inf", "Inf", "INF"}) {
      EXPECT_EQ(line.find(bad), std::string::npos) << path << ": " << line;
    }
  }
  return lines;
}

// The observed side of a statistics line: every row (it starts with a number in columns 1 to 5)
// keeps its leading numbers and the 12-column observed cells that follow column 10 every 24
// columns, the model cells blanked; the count lines keep their observed count; titles and
// headings stay whole.
std::string observed_view(const std::string& line) {
  std::string view = line;
  if (line.find("Obsvered and modelled years") != std::string::npos) {
    view.replace(7, 7, std::string(7, ' '));
  } else if (line.find("no of data points") != std::string::npos) {
    view.replace(12, 10, std::string(10, ' '));
  } else if (line.size() >= 5 && line.substr(0, 5).find_first_not_of(' ') != std::string::npos &&
             line.substr(0, 5).find_first_not_of(" 0123456789") == std::string::npos) {
    for (std::size_t model = 22; model < view.size(); model += 24) {
      view.replace(model, std::min<std::size_t>(12, view.size() - model),
                   std::min<std::size_t>(12, view.size() - model), ' ');
    }
  }
  return view;
}

// The observed and model mean of variable v in the moment block under title.
std::pair<double, double> means(const std::vector<std::string>& lines, const std::string& title,
                                int v) {
  for (std::size_t k = 0; k + v < lines.size(); ++k) {
    if (lines[k] != title) continue;
    const std::string& row = lines[k + v];
    return {std::stod(row.substr(10, 12)), std::stod(row.substr(22, 12))};
  }
  ADD_FAILURE() << "no block " << title;
  return {0.0, 0.0};
}

TEST(ReportE2E, BothProgramsWriteEveryStatisticsAndPlotFactorFile) {
  for (const bool monthly : {false, true}) {
    SCOPED_TRACE(monthly ? "monthly data" : "daily data");
    TempDir dir("report_e2e");
    const std::string velbrin = dir / "velbrin";
    const std::string askarn = dir / "askarn";
    run_in(velbrin, VELBRIN_EXE, monthly);
    run_in(askarn, ASKARN_EXE, monthly);
    if (HasFatalFailure()) return;

    for (const std::string& work : {velbrin, askarn}) {
      for (const char* name : stats_files) {
        SCOPED_TRACE(work + "/" + name);
        const std::vector<std::string> lines = checked_lines(work + "/" + name);
        if (lines.empty()) continue;
        for (const std::string& line : lines) {
          EXPECT_EQ(line.find('*'), std::string::npos) << line;
        }
        EXPECT_EQ(lines[0], std::string(134, '_'));
        EXPECT_EQ(lines[4], " Statistics at Annual Level  ");
        bool daily_block = false;
        bool thresholds = false;
        for (const std::string& line : lines) {
          daily_block = daily_block || line == " Statistics at Daily Level";
          thresholds = thresholds || line == " Percentage above a given threshold";
        }
        EXPECT_EQ(daily_block, !monthly);
        EXPECT_TRUE(thresholds);
      }
      for (const char* name : plot_files) {
        SCOPED_TRACE(work + "/" + name);
        const std::vector<std::string> lines = checked_lines(work + "/" + name);
        EXPECT_EQ(lines.size(), static_cast<std::size_t>(nvar));
        for (const std::string& line : lines) EXPECT_EQ(line.size(), 165u) << line;
      }
    }
    // Observed against raw data: the same in both programs, byte for byte.
    for (const char* name : {stats_files[0], stats_files[1]}) {
      EXPECT_EQ(e2e::read_file(velbrin + "/" + name), e2e::read_file(askarn + "/" + name)) << name;
    }
    for (const std::string& work : {velbrin, askarn}) {
      SCOPED_TRACE(work);
      // Nothing changes obs_val: the observed side of the validation period reads the same
      // against raw and against corrected data, distributions included.
      const std::vector<std::string> raw =
          e2e::split_lines(e2e::read_file(work + "/" + stats_files[1]));
      const std::vector<std::string> corrected =
          e2e::split_lines(e2e::read_file(work + "/" + stats_files[3]));
      ASSERT_EQ(raw.size(), corrected.size());
      for (std::size_t k = 0; k < raw.size(); ++k) {
        EXPECT_EQ(observed_view(raw[k]), observed_view(corrected[k])) << "line " << k + 1;
      }
      // The mean corrections bring the model's monthly and annual means of the calibration
      // period nearer the observed ones.
      const std::vector<std::string> before =
          e2e::split_lines(e2e::read_file(work + "/" + stats_files[0]));
      const std::vector<std::string> after =
          e2e::split_lines(e2e::read_file(work + "/" + stats_files[2]));
      for (const char* title : {" Statistics at Monthly Level", " Statistics at Annual Level  "}) {
        for (int v = 1; v <= nvar; ++v) {
          const std::pair<double, double> r = means(before, title, v);
          const std::pair<double, double> c = means(after, title, v);
          EXPECT_LT(std::abs(c.first - c.second), std::abs(r.first - r.second))
              << title << ", variable " << v;
        }
      }
    }
  }
}

// With three years the annual lag-1 correlations are +1 or -1; G12.5 writes -1 as "-1.00000" and
// four blanks, so after an SD in E-form (no trailing blank) the two cells run together. The plot
// factor files are still written, the annual factors taken from the cells by their columns.
TEST(ReportE2E, ThreeYearsWithRunTogetherAnnualCells) {
  TempDir dir("report_e2e_three_years");
  for (const char* program : {VELBRIN_EXE, ASKARN_EXE}) {
    const std::string work = dir / std::filesystem::path(program).filename().string();
    // Seed 7 gives such a row in a statistics file of each program.
    run_in(work, program, false, 3, 7);
    if (HasFatalFailure()) return;
    bool run_together = false;
    for (const char* name : stats_files) {
      const std::vector<std::string> lines = checked_lines(work + "/" + name);
      for (int v = 1; v <= nvar && 4 + v < static_cast<int>(lines.size()); ++v) {
        const std::string& row = lines[4 + v];
        run_together = run_together || (row.size() > 58 && row[57] != ' ' && row[58] == '-');
      }
    }
    EXPECT_TRUE(run_together) << "no annual row with an SD cell run into the next";
    for (const char* name : plot_files) {
      SCOPED_TRACE(work + "/" + name);
      const std::vector<std::string> lines = checked_lines(work + "/" + name);
      EXPECT_EQ(lines.size(), static_cast<std::size_t>(nvar));
      for (const std::string& line : lines) EXPECT_EQ(line.size(), 165u) << line;
    }
  }
}

}  // namespace
