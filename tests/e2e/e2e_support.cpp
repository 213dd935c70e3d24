#include "e2e_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary directory " << pattern;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  if (keep_) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& contents) {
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
  contents << in.rdbuf();
  return contents.str();
}

bool file_exists(const std::string& path) { return fs::exists(path); }

RunResult run_program(const std::string& program, const std::string& working_dir,
                      const std::vector<std::string>& args) {
  RunResult result;
  TempDir capture("e2e_capture");
  const std::string out_path = capture / "stdout";
  const std::string err_path = capture / "stderr";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "cannot start " << program;
    return result;
  }
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(working_dir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

RunResult run_generator(const std::string& out_dir, const std::vector<std::string>& args) {
#ifdef GENERATOR_EXE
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

std::vector<std::string> split_lines(const std::string& text, bool* crlf_only) {
  std::vector<std::string> lines;
  bool all_crlf = true;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::size_t stop = end == std::string::npos ? text.size() : end;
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
  std::snprintf(value, sizeof value, "%.9g", s.missing_value);
  line(value);
  line("Reserved");
  line("0");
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
    const VariableLimits limits =
        v <= static_cast<int>(s.limits.size()) ? s.limits[v - 1] : VariableLimits();
    std::snprintf(value, sizeof value, "%d %.9g %.9g %d %d", v, limits.lower, limits.upper,
                  limits.aggregation, limits.threshold_switch);
    out << value;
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

}  // namespace e2e
