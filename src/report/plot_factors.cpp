#include "report/plot_factors.h"

#include <cmath>
#include <string>
#include <vector>

#include "common/fail.h"
#include "common/format.h"
#include "common/freeform.h"
#include "common/text_file.h"

namespace {

// Positions of the decade factors in a plot factor record, per quantity: annual, seasonal,
// monthly, daily.
constexpr int mean_position = 1;
constexpr int sd_position = 5;
constexpr int minimum_position = 9;
constexpr int maximum_position = 13;
constexpr int n_positions = 16;

// The scales of a moment block as their offset from a quantity's first position.
constexpr int annual_offset = 0;
constexpr int seasonal_offset = 1;
constexpr int monthly_offset = 2;
constexpr int daily_offset = 3;

// The columns of a row written as "(I5,5X,200G12.5)": the variable number in columns 1 to 5, then
// 12-column value fields from column 11 on. A value may fill all of its 12 columns, so a row is
// read by its fields, not by blank-separated words.
constexpr int number_width = 5;
constexpr int first_value_column = 11;
constexpr int value_width = 12;

bool is_blank(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

// Reads the statistics file back; every read that fails ends the run naming the file and line.
class StatisticsReader {
 public:
  explicit StatisticsReader(const std::string& path) : path_(path) { file_.open_or_fail(path); }

  // Passes over one line; what stands on it is not looked at.
  void pass_over(const std::string& what) { check(read_free(file_, {}), what); }

  // Reads the variable number and the first values of the next row (lines of blanks before it are
  // passed over); each field is converted as a free-form read of its text.
  void read_row(int& number, const std::vector<ReadTarget>& values, const std::string& what) {
    std::string line;
    do {
      if (!file_.read_line(line)) ends_early(what);
    } while (is_blank(line));
    read_field(line, 1, number_width, number, what);
    for (std::size_t k = 0; k < values.size(); ++k) {
      read_field(line, first_value_column + static_cast<int>(k) * value_width, value_width,
                 values[k], what);
    }
  }

  void close() { file_.close(); }

 private:
  // A blank field holds no number: on the last line of the file the file has ended before it,
  // elsewhere the row is short or damaged.
  void read_field(const std::string& line, int first, int width, const ReadTarget& target,
                  const std::string& what) {
    const std::string field = text_field(line, first, width);
    if (is_blank(field)) {
      std::string next;
      if (!file_.read_line(next)) ends_early(what);
      file_.step_back();
      wrong_kind(what, "");
    }
    check(read_free_text(field, {target}), what);
  }

  void check(const ReadResult& result, const std::string& what) {
    if (result.status == ReadStatus::end_of_file) ends_early(what);
    if (result.status == ReadStatus::wrong_kind) wrong_kind(what, result.text);
  }

  [[noreturn]] void ends_early(const std::string& what) {
    fail_at(path_, file_.line_number() + 1,
            "the statistics file ends where " + what + " is still needed");
  }

  [[noreturn]] void wrong_kind(const std::string& what, const std::string& text) {
    fail_at(path_, file_.line_number(),
            "expected a number for " + what + ", found \"" + text + "\"");
  }

  std::string path_;
  InputFile file_;
};

// The average of an observed and a model value, stored in single precision before its factor is
// taken.
float average(float observed, float modelled) {
  return static_cast<float>((static_cast<double>(observed) + modelled) / 2.0);
}

// The moment rows of one block: variable number, mean observed and model, SD observed and model;
// the rest of each row is passed over.
void read_moment_block(StatisticsReader& reader, int nvar, int offset, const std::string& block,
                       RealMatrix& factors) {
  for (int v = 1; v <= nvar; ++v) {
    int number = 0;
    float mean_observed = 0.0f, mean_modelled = 0.0f, sd_observed = 0.0f, sd_modelled = 0.0f;
    reader.read_row(number, {mean_observed, mean_modelled, sd_observed, sd_modelled},
                    "the " + block + " moment row of variable " + std::to_string(v));
    AFACT(average(mean_observed, mean_modelled), factors(v, mean_position + offset));
    AFACT(average(sd_observed, sd_modelled), factors(v, sd_position + offset));
  }
}

// The minimum or maximum rows: variable number, then observed and model extreme of the daily,
// monthly, seasonal and annual scale. The daily pair is used for daily data only.
void read_extremes_block(StatisticsReader& reader, int nvar, int data_kind, int first_position,
                         const std::string& block, RealVector& row, RealMatrix& factors) {
  for (int v = 1; v <= nvar; ++v) {
    int number = 0;
    reader.read_row(number, {row(1), row(2), row(3), row(4), row(5), row(6), row(7), row(8)},
                    "the " + block + " row of variable " + std::to_string(v));
    if (data_kind == 0) {
      AFACT(average(row(1), row(2)), factors(v, first_position + daily_offset));
    }
    AFACT(average(row(3), row(4)), factors(v, first_position + monthly_offset));
    AFACT(average(row(5), row(6)), factors(v, first_position + seasonal_offset));
    AFACT(average(row(7), row(8)), factors(v, first_position + annual_offset));
  }
}

}  // namespace

void AFACT(float x, float& factor) {
  factor = 1.0f;
  const float a = std::fabs(x);
  if (a == 0.0f) return;
  if (a >= 1.0f && a < 10.0f) factor = 1.0f;
  if (a >= 10.0f && a < 100.0f) factor = 0.1f;
  if (a >= 100.0f && a < 1000.0f) factor = 0.01f;
  if (a >= 1000.0f && a < 10000.0f) factor = 0.001f;
  if (a >= 10000.0f && a < 100000.0f) factor = 0.0001f;
  if (a >= 100000.0f) factor = 0.00001f;
  if (a >= 0.1f && a < 1.0f) factor = 10.0f;
  if (a >= 0.01f && a < 0.1f) factor = 100.0f;
  if (a >= 0.001f && a < 0.01f) factor = 1000.0f;
  if (a >= 0.0001f && a < 0.001f) factor = 10000.0f;
  if (a >= 0.00001f && a < 0.0001f) factor = 100000.0f;
  if (a > 0.0f && a < 0.00001f) factor = 1000000.0f;
}

std::string plot_factor_file_name(int stats_file_number) {
  std::string name = "P1_fact.plt";
  name.replace(1, 1, format_line("(i1)", {stats_file_number}));
  return name;
}

void SCALE_STAT(const std::string& stats_file, int nvar, int stats_file_number, int var_extent,
                int data_kind) {
  RealMatrix factors("plot factor columns", {var_extent, n_positions});
  RealVector row("plot factor row buffer", {8});
  StatisticsReader reader(trim_trailing_blanks(stats_file));

  reader.pass_over("the first rule");
  reader.pass_over("the first heading line");
  reader.pass_over("the second heading line");
  reader.pass_over("the rule below the headings");
  reader.pass_over("the annual title");

  for (int v = 1; v <= nvar; ++v) {
    for (int p = 1; p <= n_positions; ++p) factors(v, p) = 1.0f;
  }

  read_moment_block(reader, nvar, annual_offset, "annual", factors);
  reader.pass_over("the seasonal title");
  read_moment_block(reader, nvar, seasonal_offset, "seasonal", factors);
  reader.pass_over("the monthly title");
  read_moment_block(reader, nvar, monthly_offset, "monthly", factors);
  if (data_kind == 0) {
    reader.pass_over("the daily title");
    read_moment_block(reader, nvar, daily_offset, "daily", factors);
  }

  reader.pass_over("the rule above the correlation headings");
  reader.pass_over("the first correlation heading line");
  reader.pass_over("the second correlation heading line");
  reader.pass_over("the rule below the correlation headings");
  if (nvar > 1) {
    reader.pass_over("the cross-correlation title");
    for (int i = 1; i <= nvar; ++i) {
      for (int j = i + 1; j <= nvar; ++j) {
        reader.pass_over("the cross-correlation row of variables " + std::to_string(i) + " and " +
                         std::to_string(j));
      }
    }
  }

  reader.pass_over("the title of the minimum values");
  read_extremes_block(reader, nvar, data_kind, minimum_position, "minimum", row, factors);
  reader.pass_over("the title of the maximum values");
  read_extremes_block(reader, nvar, data_kind, maximum_position, "maximum", row, factors);

  OutputFile plot;
  plot.open(plot_factor_file_name(stats_file_number));
  std::vector<FormatItem> items;
  for (int v = 1; v <= nvar; ++v) {
    items.clear();
    items.emplace_back(v);
    for (int p = 1; p <= n_positions; ++p) items.emplace_back(factors(v, p));
    plot.write_line(format_line("(I5,40F10.3)", items));
  }
  reader.close();
  plot.close();
}
