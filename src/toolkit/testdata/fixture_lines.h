#pragma once
// Reads the line-oriented reference files of the toolkit's tests: comment lines start with '#',
// a data line holds keyword fields followed by numbers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fixture_file {

// The data lines of the reference file `name` in the test data folder.
inline std::vector<std::string> fixture_lines(const std::string& name) {
  std::ifstream in(std::string(HALVET_TEST_DATA_DIR) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

// The numbers of a fixture line after its leading keyword fields.
inline std::vector<double> numbers_after(const std::string& line, int skip) {
  std::istringstream in(line);
  std::string word;
  for (int k = 0; k < skip; ++k) in >> word;
  std::vector<double> values;
  for (double v; in >> v;) values.push_back(v);
  return values;
}

}  // namespace fixture_file
