/*
 * Runs check_file_clashes against real files, links, a fifo and a device in a scratch directory,
 * and checks whether it returns or ends the run with the expected message. The fixture prepares
 * settings that pass; a test then changes one or more names, usually in a copy of s_, and calls
 * the check. The tables hold pointers to members of RunSettings, so one loop can set whichever
 * name a row is about.
 */
#include "driver/file_clash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/expect_run_ends.h"
#include "common/test_dir.h"

namespace {

namespace fs = std::filesystem;

using testing::StartsWith;

// A directory holding a control file and four series files, and settings naming them and ten
// distinct outputs beside them. The test runs in that directory, so that relative names and the
// plot factor files are there too.
class FileClashTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ + "/sub");
    // Saved before the change below, since TearDown needs it to go back. at() is used after the
    // change, so dir_ has to be an absolute path.
    working_dir_ = fs::current_path();
    fs::current_path(dir_);
    // The five inputs exist, so they are identified by device and inode; the outputs named below
    // do not exist yet and are identified by the path they would be created at.
    for (const char* name :
         {"basic.dat", "obs_cal.dat", "obs_val.dat", "model_cal.dat", "model_val.dat"}) {
      std::ofstream(at(name)) << "header\n";
    }
    s_.obs_cal_file = at("obs_cal.dat");
    s_.obs_val_file = at("obs_val.dat");
    s_.model_cal_file = at("model_cal.dat");
    s_.model_val_file = at("model_val.dat");
    s_.corrected_cal_file = at("corrected_cal.dat");
    s_.corrected_val_file = at("corrected_val.dat");
    s_.stats_raw_cal_file = at("stats_raw_cal.txt");
    s_.stats_raw_val_file = at("stats_raw_val.txt");
    s_.stats_corrected_cal_file = at("stats_corrected_cal.txt");
    s_.stats_corrected_val_file = at("stats_corrected_val.txt");
  }
  // Runs before the members are destroyed, so the process has left the directory when scratch_
  // goes.
  void TearDown() override { fs::current_path(working_dir_); }

  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  const TestDir scratch_{"file_clash_test"};
  const std::string dir_ = scratch_.path();
  fs::path working_dir_;
  RunSettings s_;
};

TEST_F(FileClashTest, DistinctFilesPass) {
  // Names are blank-padded as the control file leaves them.
  s_.corrected_cal_file += std::string(20, ' ');
  check_file_clashes(s_, at("basic.dat"));
}

TEST_F(FileClashTest, AnOutputReachingAnInputByAnySpellingEndsTheRun) {
  fs::create_symlink(at("basic.dat"), at("link.dat"));
  // A hard link shares the inode of obs_cal.dat, so comparing paths could not find this clash;
  // link.dat is found because stat follows it to basic.dat.
  fs::create_hard_link(at("obs_cal.dat"), at("hard.dat"));
  // message is a regular expression, matched from the start of the text, hence the escaped
  // parentheses in the rows.
  struct Row {
    std::string RunSettings::*output;
    std::string name;
    std::string message;
  };
  const std::vector<Row> rows = {
      {&RunSettings::corrected_cal_file, at("model_cal.dat"),
       "the output corrected_cal_file names the input model_cal_file, " + at("model_cal.dat") +
           ";"},
      {&RunSettings::stats_raw_cal_file, dir_ + "/./obs_val.dat",
       "the output stats_raw_cal_file names the input obs_val_file, " + dir_ +
           "/./obs_val.dat \\(as " + at("obs_val.dat") + "\\)"},
      {&RunSettings::stats_corrected_val_file, at("link.dat"),
       "the output stats_corrected_val_file names the input the control file"},
      {&RunSettings::corrected_val_file, dir_ + "/sub/../hard.dat",
       "the output corrected_val_file names the input obs_cal_file"},
  };
  for (const Row& row : rows) {
    RunSettings s = s_;
    s.*row.output = row.name;
    EXPECT_RUN_ENDS(check_file_clashes(s, at("basic.dat")), "^" + row.message) << row.name;
  }
}

TEST_F(FileClashTest, TwoOutputsOfOneFileEndTheRun) {
  // hop/.. is the directory sub, not this one.
  fs::create_directories("sub/inner");
  // hop/../x.dat is therefore sub/x.dat; cancelling "hop/.." in the text would give x.dat here and
  // miss the clash.
  fs::create_directory_symlink("sub/inner", "hop");
  // Dangling links, followed as opening them for writing follows them.
  fs::create_symlink("corrected.dat", "out.lnk");
  // The target of sub/next.lnk counts from sub, the directory that link is in, so first.lnk leads
  // to sub/../P2_fact.plt, which is P2_fact.plt in the working directory.
  fs::create_symlink("sub/next.lnk", "first.lnk");
  fs::create_symlink("../P2_fact.plt", "sub/next.lnk");
  // A plot factor file has a fixed name and no setting, so a clash with one needs a single
  // setting: first and second are then the same member, and the second assignment repeats the
  // first. message names the outputs in the order check_file_clashes lists them, plot factor files
  // last.
  struct Row {
    std::string RunSettings::*first;
    std::string RunSettings::*second;
    std::string first_name, second_name;
    std::string message;
  };
  const std::vector<Row> rows = {
      // Neither exists yet: compared by canonical path.
      {&RunSettings::corrected_cal_file, &RunSettings::corrected_val_file, at("out.dat"),
       dir_ + "/sub/../out.dat", "the outputs corrected_cal_file and corrected_val_file"},
      {&RunSettings::stats_raw_cal_file, &RunSettings::stats_raw_val_file, at("stats.txt"),
       at("stats.txt"),
       "the outputs stats_raw_cal_file and stats_raw_val_file name the same file, " +
           at("stats.txt") + "; each output needs a file of its own"},
      {&RunSettings::stats_corrected_cal_file, &RunSettings::stats_corrected_cal_file,
       "P3_fact.plt", "P3_fact.plt",
       "the outputs stats_corrected_cal_file and the plot factor file P3_fact.plt"},
      // Neither exists and the directory part of one is empty.
      {&RunSettings::corrected_cal_file, &RunSettings::corrected_val_file, "corrected.dat",
       "./corrected.dat",
       "the outputs corrected_cal_file and corrected_val_file name the same file, corrected.dat "
       "(as ./corrected.dat);"},
      {&RunSettings::stats_raw_cal_file, &RunSettings::stats_raw_cal_file, "./P1_fact.plt",
       "./P1_fact.plt",
       "the outputs stats_raw_cal_file and the plot factor file P1_fact.plt name the same file, "
       "./P1_fact.plt (as P1_fact.plt);"},
      {&RunSettings::corrected_cal_file, &RunSettings::stats_raw_val_file, "sub/x.dat",
       "hop/../x.dat",
       "the outputs corrected_cal_file and stats_raw_val_file name the same file, sub/x.dat (as "
       "hop/../x.dat);"},
      {&RunSettings::corrected_cal_file, &RunSettings::corrected_val_file, "corrected.dat",
       "out.lnk",
       "the outputs corrected_cal_file and corrected_val_file name the same file, corrected.dat "
       "(as out.lnk);"},
      {&RunSettings::stats_corrected_val_file, &RunSettings::stats_corrected_val_file, "first.lnk",
       "first.lnk",
       "the outputs stats_corrected_val_file and the plot factor file P2_fact.plt name the same "
       "file, first.lnk (as P2_fact.plt);"},
  };
  for (const Row& row : rows) {
    RunSettings s = s_;
    s.*row.first = row.first_name;
    s.*row.second = row.second_name;
    // StartsWith compares literally, so the parentheses and dots in the messages need no escaping
    // here.
    EXPECT_RUN_ENDS(check_file_clashes(s, at("basic.dat")), StartsWith(row.message))
        << row.first_name;
  }
}

TEST_F(FileClashTest, CorrectedSeriesMayShareACharacterDevice) {
  fs::create_symlink("/dev/null", "null.lnk");
  s_.corrected_cal_file = "/dev/null";
  for (const char* name : {"/dev/null", "null.lnk"}) {
    RunSettings s = s_;
    s.corrected_val_file = name;
    check_file_clashes(s, at("basic.dat"));
  }
  // An input there is still one the output would be written into.
  s_.model_val_file = "/dev/null";
  // Outputs are compared with inputs first, and that comparison makes no exception for devices.
  // corrected_cal_file is still /dev/null in s_, as the loop changed copies.
  EXPECT_RUN_ENDS(check_file_clashes(s_, at("basic.dat")),
                  StartsWith("the output corrected_cal_file names the input model_val_file, "
                             "/dev/null;"));
}

TEST_F(FileClashTest, StatisticsFileThatIsNotARegularFileEndsTheRun) {
  fs::create_symlink("/dev/null", "null.lnk");
  // The fifo has to exist, because a statistics name that does not exist passes the check for a
  // regular file. The check uses stat and does not open the fifo, so it cannot block waiting for
  // the other end.
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  for (const char* name : {"/dev/null", "null.lnk", "sub", "fifo"}) {
    RunSettings s = s_;
    s.stats_raw_val_file = name;
    EXPECT_RUN_ENDS(check_file_clashes(s, at("basic.dat")),
                    "^the output stats_raw_val_file, " + std::string(name) +
                        ", must be a regular file: a statistics file is read back after it is "
                        "written$");
  }
}

TEST_F(FileClashTest, LoopOrTooLongAChainOfLinksEndsTheRun) {
  fs::create_symlink("self.lnk", "self.lnk");
  fs::create_symlink("pong.lnk", "ping.lnk");
  fs::create_symlink("ping.lnk", "pong.lnk");
  // The system follows at most 40 links in a row: chain0 starts 41 dangling ones, chain1 40.
  for (int link = 0; link <= 40; ++link) {
    // Links chain0 to chain1 and so on up to chain40 to chain41, which does not exist. From
    // chain1, identity_of follows 40 links and arrives at chain41 with its counter at 40; lstat
    // fails there, which leaves the loop before the limit is tested.
    fs::create_symlink("chain" + std::to_string(link + 1), "chain" + std::to_string(link));
  }
  struct Row {
    std::string RunSettings::*setting;
    std::string name;
    std::string message;  // empty when the name is fine
  };
  // Names are resolved while the lists of inputs and outputs are built, so these errors come
  // before two files are compared.
  const std::vector<Row> rows = {
      {&RunSettings::corrected_cal_file, "self.lnk",
       "cannot follow the symbolic links of corrected_cal_file, self.lnk: they form a loop or "
       "too long a chain"},
      {&RunSettings::obs_val_file, "ping.lnk",
       "cannot follow the symbolic links of obs_val_file, ping.lnk: they form a loop or too long "
       "a chain"},
      {&RunSettings::stats_raw_cal_file, "chain0",
       "cannot follow the symbolic links of stats_raw_cal_file, chain0: they form a loop or too "
       "long a chain"},
      {&RunSettings::stats_raw_cal_file, "chain1", ""},
  };
  for (const Row& row : rows) {
    RunSettings s = s_;
    s.*row.setting = row.name;
    if (row.message.empty()) {
      check_file_clashes(s, at("basic.dat"));
    } else {
      EXPECT_RUN_ENDS(check_file_clashes(s, at("basic.dat")), "^" + row.message + "$") << row.name;
    }
  }
}

}  // namespace
