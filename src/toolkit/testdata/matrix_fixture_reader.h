#pragma once
// Reads the reference cases of matrix_fixtures.txt (written by tools/make_matrix_fixtures.py):
// a single-precision input matrix with the double-precision results of an independent library.
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct MatrixFixture {
  std::string kind;  // general, spd, singular or rectangular
  std::string name;
  int rows = 0;
  int cols = 0;
  int rank = 0;          // singular cases: singular values above 1.0E-5
  std::vector<float> a;  // row-major, rows by cols
  std::map<std::string, std::vector<double>> results;  // row-major matrices and vectors

  float input(int i, int j) const { return a[(i - 1) * cols + (j - 1)]; }
  double result(const std::string& label, int i, int j) const {
    return results.at(label)[(i - 1) * cols + (j - 1)];
  }
};

inline std::vector<MatrixFixture> read_matrix_fixtures() {
  std::ifstream in(std::string(HALVET_TEST_DATA_DIR) + "/matrix_fixtures.txt");
  std::vector<MatrixFixture> cases;
  std::string word;
  while (in >> word) {
    if (word == "case") {
      cases.emplace_back();
      in >> cases.back().kind >> cases.back().name >> cases.back().rows >> cases.back().cols;
    } else if (word == "rank") {
      in >> cases.back().rank;
    } else if (word == "matrix" || word == "vector") {
      MatrixFixture& c = cases.back();
      std::string label;
      in >> label;
      int count = word == "vector" ? (c.rows < c.cols ? c.rows : c.cols) : c.rows * c.cols;
      if (label == "a") {
        c.a.resize(count);
        for (float& v : c.a) in >> v;
      } else {
        std::vector<double>& values = c.results[label];
        values.resize(count);
        for (double& v : values) in >> v;
      }
    }
  }
  return cases;
}
