#include "driver/series_reader.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <vector>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/format.h"
#include "common/freeform.h"
#include "common/parallel.h"
#include "common/printable.h"
#include "toolkit/calendar.h"
#include "toolkit/random.h"

namespace {

// One record's values, positions 1 to nvar. Never cleared: a value that a record leaves out (two
// commas, or a slash) keeps whatever the previous record of any file put there.
RealVector record_buffer("record_buffer", {max_record_values});

struct SeriesFile {
  const std::string& name;
  DataArray& data;
  int nyears;
  int base_year;
  int data_set;
  OutputFile* corrected;  // raw files only: receives the header line
  const char* years_setting;
  const char* short_file_message;
  const char* data_set_name;
};

void check_years(const SeriesFile& series) {
  if (series.nyears > max_years) {
    fail(std::string("the number of years of the ") + series.years_setting + " = " +
         std::to_string(series.nyears) + ", is above the capacity of " + std::to_string(max_years) +
         " years");
  }
  // Every stage forms calendar years as base year + year index in int.
  if (series.nyears > 0 &&
      static_cast<long long>(series.base_year) + series.nyears > std::numeric_limits<int>::max()) {
    fail(std::string("the calendar years of the ") + series.years_setting + " = " +
         std::to_string(series.nyears) + ", starting in " + std::to_string(series.base_year + 1LL) +
         ", go beyond the integer range");
  }
}

// The smallest magnitude that rounds to infinity in single precision: the largest float plus
// half its last place (a tie rounds away from the largest float, whose last digit is odd).
const double float_overflow =
    static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);

// Echoes the record that could not be read, then ends the run.
[[noreturn]] void stop_on_unreadable_record(InputFile& file, int nvar, const ReadResult& result) {
  file.step_back();
  std::string line;
  if (!file.read_line(line)) line.clear();
  const int line_number = file.line_number();
  console_line(free_form_line({nvar}));
  console_line(format_line("(a)", {text_field(line, 1, header_length)}));
  console_line(free_form_line({"Stop - Program terminated."}));
  fail_at(file.path(), line_number,
          "unreadable series record: value " + std::to_string(result.target) + " ('" +
              printable_token(result.text) + "') is not a number");
}

// What the parse of one file found. The files are parsed side by side, each into its own data
// array, with no effect beyond that; they are then taken one after another in file order, which
// is where every message, every header line, every draw of the jitter and every run-ending error
// happens, as in a read of one file after another.
struct ParsedFile {
  InputFile file;
  std::exception_ptr open_failure;  // the open, the first read or the missing header line
  std::string header;
  // The month lengths up to the month whose length ends the run (length_failure), if any.
  IntMatrix lengths{"series month lengths", {max_years, max_months}};
  std::exception_ptr length_failure;
  int failed_year = 0;
  int failed_month = 0;
  // Per read record, the line number after its read; the record values stand in the data array
  // as parsed, not_given where the record left a value out.
  std::vector<int> line_after;
  ReadResult last;  // the read that ended the parse: ok when every day slot was read
  // The first read record whose date is not the date of the walk (its index in line_after, -1
  // when none is), the line where it starts and the warning it gives.
  int misdated = -1;
  int misdated_line = 0;
  std::string misdated_warning;
};

// A value no parse gives (free-form reals are never NaN): the record left the value out.
const float not_given = std::numeric_limits<float>::quiet_NaN();

// Whether a date field the record gives differs from the date of the walk; a field left out
// says nothing of the date.
bool date_differs(const float* date, const int* expected, int fields) {
  for (int i = 0; i < fields; ++i) {
    if (!std::isnan(date[i]) && static_cast<double>(date[i]) != expected[i]) return true;
  }
  return false;
}

// A date field as the record gives it: a whole number without a point, "*" when left out.
std::string date_field_text(float x) {
  if (std::isnan(x)) return "*";
  if (x == std::floor(x) && std::fabs(x) < 1.0e9f) return std::to_string(static_cast<long>(x));
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
  return text;
}

// The values are read in calendar order whatever the dates say, so that a file on another
// calendar than the control file gives is read as before; the warning names the dates and the
// settings that make the walk follow the file.
std::string misdated_warning(const SeriesFile& series, const float* date, const int* expected,
                             int fields, const IntVector& calendar_switch) {
  std::string found, due;
  for (int i = 0; i < fields; ++i) {
    found += (i == 0 ? "" : " ") + date_field_text(date[i]);
    due += (i == 0 ? "" : " ") + std::to_string(expected[i]);
  }
  const std::string set = std::to_string(series.data_set);
  const std::string lengths = "month lengths, month_length_table(month," + set + "), in basic.dat";
  std::string hint = "one record per month from the start year in basic.dat";
  if (fields == 3 && calendar_switch(series.data_set) == 0) {
    hint =
        "if the file follows another calendar, set calendar_switch(" + set + ") and its " + lengths;
  } else if (fields == 3) {
    hint = "if the file follows another calendar, correct its " + lengths +
           ", or set calendar_switch(" + set +
           ") to 0 for the standard calendar with its leap years";
  }
  return "the record is dated " + found + ", but the calendar of the " + series.data_set_name +
         " expects " + due + " there; its values are read in calendar order: " + hint;
}

void parse_series_file(const SeriesFile& series, int nvar, int data_kind, int months_per_year,
                       const IntVector& days_in_month, const IntVector& calendar_switch,
                       const IntMatrix& month_length_table, ParsedFile& parsed) {
  try {
    parsed.file.open_or_fail(trim_trailing_blanks(series.name));
    if (!parsed.file.read_line(parsed.header)) {
      fail_at(parsed.file.path(), 1, "the series file has no header line");
    }
  } catch (...) {
    parsed.open_failure = std::current_exception();
    return;
  }
  try {
    check_years(series);
  } catch (...) {
    return;  // nothing is parsed; the error is raised again when the file is taken
  }

  // The date fields are only compared with the walk; the values go to a record of the parse's own.
  const int date_fields = data_kind == 0 ? 3 : 2;
  float date[3] = {};
  float values[max_record_values] = {};
  std::vector<ReadTarget> record;
  record.emplace_back(date[0]);
  record.emplace_back(date[1]);
  if (data_kind == 0) record.emplace_back(date[2]);
  for (int v = 1; v <= nvar; ++v) record.emplace_back(values[v - 1]);

  bool stopped = false;
  for (int y = 1; y <= series.nyears; ++y) {
    for (int m = 1; m <= months_per_year; ++m) {
      int length = 0;
      try {
        length = data_month_length(data_kind, m, y, series.base_year, series.data_set,
                                   calendar_switch, month_length_table, days_in_month);
      } catch (...) {
        parsed.length_failure = std::current_exception();
        parsed.failed_year = y;
        parsed.failed_month = m;
        return;
      }
      parsed.lengths(y, m) = length;
      for (int d = 1; d <= length && !stopped; ++d) {
        for (int v = 1; v <= nvar; ++v) values[v - 1] = not_given;
        for (float& field : date) field = not_given;
        parsed.last = read_free(parsed.file, record);
        parsed.line_after.push_back(parsed.file.line_number());
        const int expected[3] = {series.base_year + y, m, d};
        if (parsed.misdated < 0 && parsed.last.status == ReadStatus::ok &&
            date_differs(date, expected, date_fields)) {
          parsed.misdated = static_cast<int>(parsed.line_after.size()) - 1;
          parsed.misdated_line = parsed.last.start_line;
          parsed.misdated_warning =
              misdated_warning(series, date, expected, date_fields, calendar_switch);
        }
        for (int v = 1; v <= nvar; ++v) series.data(v, y, m, d) = values[v - 1];
        if (parsed.last.status == ReadStatus::wrong_kind) return;
        stopped = parsed.last.status == ReadStatus::end_of_file;
      }
    }
  }
}

void take_series_file(const SeriesFile& series, ParsedFile& parsed, int nvar, int months_per_year,
                      float missing_value, int& seed) {
  if (parsed.open_failure) std::rethrow_exception(parsed.open_failure);
  if (series.corrected != nullptr) {
    series.corrected->write_line(text_field(parsed.header, 1, header_length));
  }
  check_years(series);

  const int records = static_cast<int>(parsed.line_after.size());
  int r = 0;
  bool ended = false;
  for (int y = 1; y <= series.nyears; ++y) {
    for (int m = 1; m <= months_per_year; ++m) {
      if (parsed.length_failure && y == parsed.failed_year && m == parsed.failed_month) {
        std::rethrow_exception(parsed.length_failure);
      }
      for (int d = 1; d <= parsed.lengths(y, m); ++d) {
        int line_number = 0;
        if (!ended) {
          if (r == parsed.misdated) {
            warn_at(parsed.file.path(), parsed.misdated_line, parsed.misdated_warning);
          }
          // A value the record left out keeps what the record before it, of any file, put there.
          for (int v = 1; v <= nvar; ++v) {
            const float x = series.data(v, y, m, d);
            if (!std::isnan(x)) record_buffer(v) = x;
          }
          line_number = parsed.line_after[static_cast<std::size_t>(r)];
          const bool last = r == records - 1;
          ++r;
          if (last && parsed.last.status == ReadStatus::end_of_file) {
            // A file that ends within its last year, or right at the end of the year before, is
            // taken as complete enough to say nothing.
            if (y < series.nyears) console_line(free_form_line({series.short_file_message}));
            ended = true;
          } else if (last && parsed.last.status == ReadStatus::wrong_kind) {
            stop_on_unreadable_record(parsed.file, nvar, parsed.last);
          }
        }
        // The days the file does not reach, the partly read record included, are missing.
        if (ended) {
          for (int v = 1; v <= nvar; ++v) series.data(v, y, m, d) = missing_value;
          continue;
        }
        for (int v = 1; v <= nvar; ++v) {
          const float x = record_buffer(v);
          // A proportional jitter, so an exact zero stays zero.
          const float u = RAN1(seed);
          const double jittered =
              (static_cast<double>(u) * x) * static_cast<double>(1.0e-4f) + static_cast<double>(x);
          if (std::fabs(jittered) >= float_overflow) {
            fail_at(parsed.file.path(), line_number,
                    "value " + std::to_string(v) +
                        " of the record lies beyond the single-precision range once jittered");
          }
          series.data(v, y, m, d) = static_cast<float>(jittered);
        }
      }
    }
  }
  parsed.file.close();
}

}  // namespace

void READDATA(int nyears_model_cal, int nyears_model_val, int nyears_obs_cal, int nyears_obs_val,
              const IntVector& days_in_month, int months_per_year, int nvar, int base_year_obs_cal,
              int base_year_obs_val, int base_year_model_cal, int base_year_model_val,
              const IntVector& calendar_switch, const IntMatrix& month_length_table,
              int /*window_half_width*/, const std::string& obs_cal_file,
              const std::string& obs_val_file, const std::string& model_cal_file,
              const std::string& model_val_file, DataArray& obs_val, int data_kind,
              const RealVector& /*threshold*/, int& seed, OutputFile& corrected_cal,
              OutputFile& corrected_val, float missing_value) {
  if (nvar > max_vars) {
    fail("the number of variables, nvar = " + std::to_string(nvar) + ", is above the capacity of " +
         std::to_string(max_vars) + " variables");
  }

  // The first draw sees the driver's negative seed and builds the generator's table.
  for (int i = 1; i <= 1000; ++i) RAN1(seed);

  const SeriesFile files[4] = {
      {model_cal_file, model_cal, nyears_model_cal, base_year_model_cal, 1, &corrected_cal,
       "raw calibration data, nyears_model_cal", "Only a part of current raw data is read",
       "model calibration data"},
      {model_val_file, model_val, nyears_model_val, base_year_model_val, 2, &corrected_val,
       "raw validation data, nyears_model_val", "Only a part of future raw data is read",
       "model validation data"},
      {obs_cal_file, obs_cal, nyears_obs_cal, base_year_obs_cal, 3, nullptr,
       "observed calibration data, nyears_obs_cal", "Only a part of current observed data is read",
       "observed calibration data"},
      {obs_val_file, obs_val, nyears_obs_val, base_year_obs_val, 4, nullptr,
       "observed validation data, nyears_obs_val", "Only a part of future observed data is read",
       "observed validation data"},
  };
  ParsedFile parsed[4];
  parallel_for(4, [&](int k) {
    parse_series_file(files[k - 1], nvar, data_kind, months_per_year, days_in_month,
                      calendar_switch, month_length_table, parsed[k - 1]);
  });
  for (int k = 0; k < 4; ++k) {
    take_series_file(files[k], parsed[k], nvar, months_per_year, missing_value, seed);
  }
}

namespace {

// Whether variable v of the data set holds a valid value (above missing_value) on its calendar.
bool has_valid_value(const RunSettings& s, const DataArray& data, int nyears, int base_year,
                     int data_set, int v) {
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= s.months_per_year; ++m) {
      const int length =
          data_month_length(s.data_kind, m, y, base_year, data_set, s.calendar_switch,
                            s.month_length_table, s.days_in_month);
      for (int d = 1; d <= length; ++d) {
        if (data(v, y, m, d) > s.missing_value) return true;
      }
    }
  }
  return false;
}

}  // namespace

void check_valid_values(const RunSettings& s, const DataArray& obs_val) {
  const struct {
    const std::string& name;
    const DataArray& data;
    int nyears, base_year, data_set;
    bool calibration;
  } files[4] = {
      {s.model_cal_file, model_cal, s.nyears_model_cal, s.base_year_model_cal, 1, true},
      {s.model_val_file, model_val, s.nyears_model_val, s.base_year_model_val, 2, false},
      {s.obs_cal_file, obs_cal, s.nyears_obs_cal, s.base_year_obs_cal, 3, true},
      {s.obs_val_file, obs_val, s.nyears_obs_val, s.base_year_obs_val, 4, false},
  };
  char missing[32];
  std::snprintf(missing, sizeof missing, "%g", static_cast<double>(s.missing_value));
  const std::string why = std::string(": every value is at or below missing_value, ") + missing +
                          ", or lies beyond the end of the file";
  for (const auto& series : files) {
    if (series.nyears < 1) continue;
    const std::string years = " in its " + std::to_string(series.nyears) + " years";
    // The correction takes its statistics from the calibration data, so each of their variables
    // needs a valid value; a validation variable without one is left missing, and its side of
    // the statistics files is empty.
    bool any_valid = false;
    for (int v = 1; v <= s.nvar; ++v) {
      const bool valid =
          has_valid_value(s, series.data, series.nyears, series.base_year, series.data_set, v);
      if (series.calibration && !valid) {
        fail(trim_trailing_blanks(series.name) + ": variable " + std::to_string(v) +
             " has no valid value" + years + why);
      }
      any_valid = any_valid || valid;
    }
    if (s.nvar >= 1 && !any_valid) {
      fail(trim_trailing_blanks(series.name) + ": no variable has a valid value" + years + why);
    }
  }
}
