/*
 * Runs run_driver from start to finish in a scratch directory and judges it by its return value,
 * its console text and the files it leaves. The fixture writes the four series files; a test that
 * wants a control file calls write_control_file, and then run_in_directory moves the process there
 * and sends the console to console.txt. The tests read that file after the run, so the redirection
 * has to be over by then.
 */
#include "driver/run_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/expect_run_ends.h"
#include "common/test_dir.h"

namespace {

// Reads in binary so that the "\r\n" line ends counted below arrive unchanged. A file that cannot
// be opened gives an empty string.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A working directory with a monthly control file of one variable and one year per data set,
// every nesting switch 0, and its four series files.
class RunDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"obs_cal", "obs_val", "model_cal", "model_val"}) {
      std::string series = std::string("header of ") + name + "\n";
      for (int month = 1; month <= 12; ++month) {
        // Month 1 gives "2000 1 10.0" and month 12 gives "2000 12 120.0"; the four files differ in
        // their header alone.
        series += "2000 " + std::to_string(month) + " " + std::to_string(month * 10) + ".0\n";
      }
      write_file(dir_ + "/" + name + ".dat", series);
    }
  }

  // The file names stand unlabelled between heading lines, so a line added or dropped here would
  // shift those after it. The names are relative, so they are looked up in the directory
  // run_in_directory changes to.
  void write_control_file(const std::string& corrected_cal_file) {
    const std::vector<std::string> lines = {"heading",
                                            "heading",
                                            "1 2000",
                                            "heading",
                                            "obs_cal.dat",
                                            "heading",
                                            "heading",
                                            "1 2000",
                                            "heading",
                                            "obs_val.dat",
                                            "heading",
                                            "heading",
                                            "1 2000",
                                            "heading",
                                            "model_cal.dat",
                                            "heading",
                                            "stats1.txt",
                                            "heading",
                                            corrected_cal_file,
                                            "heading",
                                            "stats3.txt",
                                            "heading",
                                            "heading",
                                            "1 2000",
                                            "heading",
                                            "model_val.dat",
                                            "heading",
                                            "stats2.txt",
                                            "heading",
                                            "corrected_val.dat",
                                            "heading",
                                            "stats4.txt",
                                            "heading",
                                            "1",
                                            "heading",
                                            "1",
                                            "heading",
                                            "0",
                                            "heading",
                                            "-999.0",
                                            "heading",
                                            "0",
                                            "heading",
                                            "heading",
                                            "Monthly     0 0 0 0 0",
                                            "Quarterly   0 0 0 0 0",
                                            "Annual      0 0 0 0 0",
                                            "Triannual   0 0 0 0 0",
                                            "heading",
                                            "1",
                                            "heading",
                                            "12",
                                            "heading",
                                            "1 2 3 4 5 6 7 8 9 10 11 12",
                                            "heading",
                                            "heading",
                                            "heading",
                                            "heading",
                                            "1 -1000.0 1000.0 0 0"};
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    write_file(dir_ + "/basic.dat", text);
  }

  // Runs the driver in the working directory with its console going to console.txt, and gives
  // its result; a run that ends by a run-ending error ends run_in_directory() with it.
  int run_in_directory() {
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The destructor goes back to home on a normal return and also when an exception unwinds the
    // function; without it, later tests could start in the wrong directory. It holds a reference,
    // so home has to be declared before it.
    struct BackHome {
      const std::filesystem::path& home;
      ~BackHome() { std::filesystem::current_path(home); }
    } back_home{home};
    // Declared last and so destroyed first: the redirection ends before the process goes back
    // home, and both happen after run_driver has given its result.
    run_end_testing::ConsoleToFile console(dir_ + "/console.txt");
    return run_driver();
  }

  const TestDir scratch_{"run_driver_test"};
  const std::string dir_ = scratch_.path();
};

TEST_F(RunDriverTest, CompleteRunPrintsItsProgressLinesInOrder) {
  write_control_file("corrected_cal.dat");
  EXPECT_EQ(run_in_directory(), 0);
  const std::string console = contents(dir_ + "/console.txt");
  const std::string progress =
      "\n Finished data reading\n Finished calculating statistics of RAW data\n Finished Bias "
      "correction\n Finished calculations of statistics of BIAS CORRECTED data\n";
  // With a shorter console text the subtraction below would wrap round to a huge unsigned value
  // and substr would throw.
  ASSERT_GE(console.size(), progress.size());
  EXPECT_EQ(console.substr(console.size() - progress.size()), progress);
  // rfind with position 0 can match only at the very start, so this tests for a prefix.
  EXPECT_EQ(console.rfind(" Following data related information is provided\n", 0), 0u);

  // The switches add up to 0, so the core leaves the data alone: one record per month follows
  // the header, in both corrected series files.
  for (const char* file : {"/corrected_cal.dat", "/corrected_val.dat"}) {
    const std::string corrected = contents(dir_ + file);
    int records = 0;
    // Counts line ends, stepping over the two characters of each one found; the header and 12
    // months make 13.
    for (std::size_t at = corrected.find("\r\n"); at != std::string::npos;
         at = corrected.find("\r\n", at + 2)) {
      ++records;
    }
    EXPECT_EQ(records, 13) << file;
  }
}

TEST_F(RunDriverTest, CorrectedFileThatCannotBeOpenedEndsTheRunBeforeReading) {
  // Opening a file for writing does not create a missing directory, so this name makes the open
  // fail.
  write_control_file("no_such_directory/corrected_cal.dat");
  EXPECT_RUN_ENDS(run_in_directory(),
                  "cannot open no_such_directory/corrected_cal.dat for writing");
  const std::string console = contents(dir_ + "/console.txt");
  // The limits were printed and the end of reading was not, which places the failure between the
  // two.
  EXPECT_NE(console.find("Lower and upper limit on the variables"), std::string::npos);
  EXPECT_EQ(console.find("Finished data reading"), std::string::npos);
}

// write_control_file is not called, so the series files are there but basic.dat is not. The
// message ends with the system's text for ENOENT.
TEST_F(RunDriverTest, MissingControlFileEndsTheRun) {
  EXPECT_RUN_ENDS(run_in_directory(),
                  "cannot open the control file basic.dat: No such file or directory");
}

}  // namespace
