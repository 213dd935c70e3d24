// The bundled examples: their control files are what the generator writes, the generator is
// deterministic, and both programs complete both examples, Velbrin's daily one with the observed
// temperature extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::RunResult;
using e2e::TempDir;

// Each entry serves both as the generator's --kind argument and as the directory name under
// examples/, so a new one has to exist as both.
const char* const kinds[] = {"daily", "monthly"};

// The smallest and largest valid value of variable v (from 0) of a series.
std::pair<double, double> valid_range(const e2e::Series& series, int v) {
  // The start values lie outside the data, so the first valid value replaces both; a series with
  // no valid value gives the inverted pair 1e30, -1e30.
  double min = 1e30, max = -1e30;
  for (const std::vector<double>& record : series.values) {
    // The missing marker -999 would otherwise win as the smallest value.
    if (record[v] <= -999.0) continue;
    min = std::min(min, record[v]);
    max = std::max(max, record[v]);
  }
  return {min, max};
}

TEST(Example, ControlFilesAreThoseTheGeneratorWrites) {
  for (const std::string kind : kinds) {
    SCOPED_TRACE(kind);
    TempDir dir("example_control");
    ASSERT_EQ(
        e2e::run_generator(dir.path(), {"--kind", kind, "--control", "--data-path", "../data/"})
            .exit_status,
        0);
    EXPECT_EQ(e2e::read_file(dir / "basic.dat"),
              e2e::read_file(std::string(E2E_SOURCE_DIR) + "/examples/" + kind + "/basic.dat"));
  }
}

TEST(Example, GeneratorWritesTheSameDataEveryTime) {
  TempDir first("example_first"), second("example_second");
  // No --seed is given, so the default one has to repeat; --missing brings the placing of the gaps
  // into the comparison too.
  const std::vector<std::string> args = {"--nvar", "4", "--years", "2", "--missing", "0.05"};
  ASSERT_EQ(e2e::run_generator(first.path(), args).exit_status, 0);
  ASSERT_EQ(e2e::run_generator(second.path(), args).exit_status, 0);
  for (const char* file : {"obs_cal.dat", "obs_val.dat", "model_cal.dat", "model_val.dat"}) {
    const std::string contents = e2e::read_file(first / file);
    // Two empty files would compare equal.
    EXPECT_FALSE(contents.empty()) << file;
    EXPECT_EQ(contents, e2e::read_file(second / file)) << file;
  }
}

TEST(Example, BothProgramsCompleteBothExamples) {
  for (const std::string kind : kinds) {
    // kind is a std::string, so this compares text; with the const char* elements of kinds it
    // would compare pointers.
    const bool monthly = kind == "monthly";
    TempDir dir("example_run");
    // The data directory sits beside the programs' working directories, which is where the control
    // file's ../data/ leads from either of them.
    ASSERT_EQ(e2e::run_generator(dir / "data", {"--kind", kind}).exit_status, 0);
    const std::string control =
        e2e::read_file(std::string(E2E_SOURCE_DIR) + "/examples/" + kind + "/basic.dat");
    for (const auto& [program, path] :
         {std::pair<std::string, const char*>{"velbrin", VELBRIN_EXE}, {"askarn", ASKARN_EXE}}) {
      SCOPED_TRACE(program + " on the " + kind + " example");
      const std::string work = dir / program;
      std::filesystem::create_directories(work);
      e2e::write_file(work + "/basic.dat", control);
      const RunResult run = e2e::run_program(path, work);
      ASSERT_EQ(run.exit_status, 0) << run.err;
      EXPECT_NE(run.out.find(" Finished calculations of statistics of BIAS CORRECTED data\n"),
                std::string::npos);
      // The start years have to agree with the generator's defaults, as only --kind is passed.
      // With 30 years each, the daily calibration dates run from 1961 to 1990, 10957 days with 7
      // leap days, and the monthly ones give 360 records.
      const struct {
        const char* raw;
        const char* corrected;
        int start_year;
      } periods[2] = {{"model_cal.dat", "corrected_cal.dat", 1961},
                      {"model_val.dat", "corrected_val.dat", 1991}};
      for (const auto& period : periods) {
        const e2e::Series raw =
            e2e::read_series(dir / (std::string("data/") + period.raw), 3, monthly);
        // The returned values are not needed here, since the checks are made inside the call.
        e2e::check_corrected_file(work + "/" + period.corrected, raw.header,
                                  e2e::calendar(period.start_year, 30, monthly), 3, monthly);
      }
      if (program == "velbrin" && !monthly) {
        // The temperatures are in kelvin, so the distribution mapping carries the observed
        // extremes of the calibration period over to the corrected data.
        const e2e::Series observed = e2e::read_series(dir / "data/obs_cal.dat", 3, false);
        const e2e::Series corrected = e2e::read_series(work + "/corrected_cal.dat", 3, false);
        // Starts at 1 to leave out the first variable, which is not a temperature.
        for (int v = 1; v < 3; ++v) {
          const auto [obs_min, obs_max] = valid_range(observed, v);
          const auto [min, max] = valid_range(corrected, v);
          EXPECT_GT(obs_min, 200.0) << "variable " << v + 1 << " is in kelvin";
          // An observed minimum of 250.0 accepts corrected minima from 249.0 to 251.0.
          EXPECT_NEAR(min, obs_min, 1.0) << "variable " << v + 1;
          EXPECT_NEAR(max, obs_max, 1.0) << "variable " << v + 1;
        }
      }
    }
  }
}

}  // namespace
