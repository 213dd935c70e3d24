// The README's command for many cells on one machine, run as the README gives it: every cell's
// files equal those of a plain run of the same cell, a failing cell is named, and each run is
// bound to one CPU.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::RunResult;
using e2e::TempDir;

const std::string readme_program = "/path/to/build/apps/velbrin";

// The first code block of the README's "## Many cells" section, with the program path replaced.
std::string readme_command(const std::string& program) {
  std::istringstream readme(e2e::read_file(std::string(E2E_SOURCE_DIR) + "/README.md"));
  std::string line, command;
  bool in_section = false, in_block = false;
  while (std::getline(readme, line)) {
    if (!in_section) {
      in_section = line == "## Many cells";
    } else if (line.rfind("```", 0) == 0) {
      if (in_block) break;
      in_block = true;
    } else if (in_block) {
      command += line + "\n";
    } else if (line.rfind("## ", 0) == 0) {
      break;
    }
  }
  EXPECT_NE(command.find(readme_program), std::string::npos) << "no command found:\n" << command;
  for (std::size_t at; (at = command.find(readme_program)) != std::string::npos;) {
    command.replace(at, readme_program.size(), program);
  }
  return command;
}

// Whether this process may use CPUs 0 to n-1 and no others, as the command's slots assume.
bool cpus_are_numbered_from_0() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return false;
  const int n = CPU_COUNT(&mask);
  for (int cpu = 0; cpu < n; ++cpu) {
    if (!CPU_ISSET(cpu, &mask)) return false;
  }
  return true;
}

class ManyCells : public testing::Test {
 protected:
  void SetUp() override {
    if (!cpus_are_numbered_from_0()) GTEST_SKIP() << "this process's CPUs are not 0 to n-1";
  }

  // Runs the README's command with `program` in the directory above cells/.
  RunResult run_command(const std::string& program) {
    return e2e::run_program("/bin/sh", dir.path(), {"-c", readme_command(program)});
  }

  TempDir dir{"many_cells"};
};

TEST_F(ManyCells, EveryCellGetsThePlainRunsFilesAndAFailingCellIsNamed) {
  const struct {
    const char* name;
    std::vector<std::string> generator_args;
  } cells[] = {
      {"a", {"--years", "3", "--seed", "1"}},
      {"b", {"--years", "4", "--seed", "2", "--nvar", "6"}},
      {"c", {"--years", "3", "--seed", "3", "--kind", "monthly"}},
      {"d", {"--years", "3", "--seed", "4", "--missing", "0.05"}},
  };
  std::vector<RunResult> plain_runs;
  for (const auto& cell : cells) {
    std::vector<std::string> args = cell.generator_args;
    args.push_back("--control");
    const std::string plain = dir / (std::string("plain/") + cell.name);
    ASSERT_EQ(e2e::run_generator(plain, args).exit_status, 0) << cell.name;
    fs::create_directories(dir / "cells");
    fs::copy(plain, dir / (std::string("cells/") + cell.name), fs::copy_options::recursive);
    plain_runs.push_back(e2e::run_program(VELBRIN_EXE, plain));
    ASSERT_EQ(plain_runs.back().exit_status, 0) << cell.name << ": " << plain_runs.back().err;
  }
  // A cell whose control file names a series file that is not there.
  fs::create_directories(dir / "cells/bad");
  fs::copy(dir / "plain/a/basic.dat", dir / "cells/bad/basic.dat");

  const RunResult batch = run_command(VELBRIN_EXE);
  EXPECT_EQ(batch.exit_status, 123) << batch.err;
  // Only the bad cell is named.
  const std::vector<std::string> failures = e2e::split_lines(batch.err);
  ASSERT_EQ(failures.size(), 1u) << batch.err;
  EXPECT_NE(failures[0].find("cells/bad"), std::string::npos) << batch.err;
  EXPECT_NE(e2e::read_file(dir / "cells/bad/run.log").find("Error: "), std::string::npos);

  for (std::size_t i = 0; i < std::size(cells); ++i) {
    SCOPED_TRACE(cells[i].name);
    const fs::path plain = dir / (std::string("plain/") + cells[i].name);
    const fs::path cell = dir / (std::string("cells/") + cells[i].name);
    std::set<std::string> plain_files, cell_files;
    for (const fs::directory_entry& entry : fs::directory_iterator(plain)) {
      plain_files.insert(entry.path().filename());
      EXPECT_EQ(e2e::read_file(cell / entry.path().filename()), e2e::read_file(entry.path()))
          << entry.path().filename();
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(cell)) {
      cell_files.insert(entry.path().filename());
    }
    plain_files.insert("run.log");
    EXPECT_EQ(cell_files, plain_files);
    EXPECT_EQ(e2e::read_file(cell / "run.log"), plain_runs[i].out);
  }
}

TEST_F(ManyCells, EachRunIsBoundToOneCpu) {
  // A stand-in for the program that writes the CPUs it may use.
  const std::string report = dir / "report_cpus";
  e2e::write_file(report, "#!/bin/sh\nexec taskset -pc $$\n");
  ASSERT_EQ(chmod(report.c_str(), 0755), 0);
  for (int cell = 1; cell <= 4; ++cell) {
    const std::string cell_dir = dir / ("cells/" + std::to_string(cell));
    fs::create_directories(cell_dir);
    e2e::write_file(cell_dir + "/basic.dat", "");
  }
  const RunResult batch = run_command(report);
  ASSERT_EQ(batch.exit_status, 0) << batch.err;
  for (int cell = 1; cell <= 4; ++cell) {
    const std::string log = e2e::read_file(dir / ("cells/" + std::to_string(cell) + "/run.log"));
    const std::size_t colon = log.rfind(": ");
    ASSERT_NE(colon, std::string::npos) << log;
    const std::string cpus = log.substr(colon + 2);
    EXPECT_EQ(cpus.find_first_not_of("0123456789"), cpus.size() - 1)
        << "cell " << cell << ": " << log;
  }
}

}  // namespace
