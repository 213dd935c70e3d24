#pragma once
// Files written by the report's unit tests, read back as bytes and as CR LF lines.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace report_test {

// The whole file as bytes; empty when it cannot be opened.
inline std::string read_bytes(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes += static_cast<char>(c);
  std::fclose(file);
  return bytes;
}

// The lines of a file; every line, the last one too, must end with CR LF.
inline std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without CR LF: " << bytes.substr(start);
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines of a statistics file: the heading of its moment tables and the annual level's title,
// then the given lines.
inline std::vector<std::string> with_moment_heading(const std::vector<std::string>& rest) {
  std::vector<std::string> lines = {
      std::string(134, '_'),
      "Variable           Mean                       SD                 LAG1 Correl              "
      "LAG2 Correl            Skewness",
      "               Observed  Modelled      Observed   Modelled      Observed  Modelled    "
      "Observed  Modelled      Observed   Modelled",
      std::string(134, '_'),
      " Statistics at Annual Level  ",
  };
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

}  // namespace report_test
