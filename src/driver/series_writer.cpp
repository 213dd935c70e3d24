#include "driver/series_writer.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/format.h"
#include "common/parallel.h"
#include "driver/series_reader.h"
#include "toolkit/calendar.h"

float clean_and_clamp(float x, int threshold_switch, float threshold, float lower_limit,
                      float upper_limit, float missing_value) {
  // Clamping would turn a missing value into a valid-looking one.
  if (x <= missing_value) return missing_value;
  // The product stays in double precision for the comparison.
  if (threshold_switch > 0 && x > 0.0f &&
      static_cast<double>(x) <= static_cast<double>(0.01f) * static_cast<double>(threshold)) {
    x = 0.0f;
  }
  if (x < lower_limit) x = lower_limit;
  if (x > upper_limit) x = upper_limit;
  return x;
}

void write_corrected_series(OutputFile& corrected_file, DataArray& model, int nyears_model,
                            int base_year_model, int data_set, int nvar, int data_kind,
                            int months_per_year, const IntVector& days_in_month,
                            const IntVector& calendar_switch, const IntMatrix& month_length_table,
                            const IntVector& threshold_switch, const RealVector& threshold,
                            const RealVector& lower_limit, const RealVector& upper_limit,
                            float missing_value) {
  if (nvar > max_vars) {
    fail("the number of variables, nvar = " + std::to_string(nvar) + ", is above the capacity of " +
         std::to_string(max_vars) + " variables");
  }
  if (nyears_model > max_years) {
    fail(std::string("the number of years of the ") +
         (data_set == 1 ? "raw calibration data, nyears_model_cal"
                        : "raw validation data, nyears_model_val") +
         " = " + std::to_string(nyears_model) + ", is above the capacity of " +
         std::to_string(max_years) + " years");
  }
  const char* format = data_kind == 0 ? "(I5,2I3,300G18.8)" : "(I5,I3,300G18.8)";
  // The month lengths first, in time order (the reader has met each of them already, so a length
  // beyond max_days has ended the run before).
  IntMatrix lengths("corrected series month lengths", {max_years, max_months});
  for (int y = 1; y <= nyears_model; ++y) {
    for (int m = 1; m <= months_per_year; ++m) {
      lengths(y, m) = data_month_length(data_kind, m, y, base_year_model, data_set, calendar_switch,
                                        month_length_table, days_in_month);
    }
  }
  // The years are cleaned and formatted on the run's threads, a batch at a time, and written in
  // time order. A year that fails keeps the lines formatted before the failure; they are written
  // and its error is raised then, so the file ends where the walk in time order would end it.
  struct YearLines {
    std::vector<std::string> lines;
    std::exception_ptr failure;
  };
  constexpr int batch_years = 16;
  std::vector<YearLines> batch(batch_years);
  for (int first_year = 1; first_year <= nyears_model; first_year += batch_years) {
    const int years = std::min(batch_years, nyears_model - first_year + 1);
    parallel_for(years, [&](int k) {
      const int y = first_year + k - 1;
      YearLines& year = batch[static_cast<std::size_t>(k - 1)];
      year.lines.clear();
      year.failure = nullptr;
      std::vector<FormatItem> items;
      items.reserve(3 + (nvar > 0 ? nvar : 0));
      try {
        for (int m = 1; m <= months_per_year; ++m) {
          for (int d = 1; d <= lengths(y, m); ++d) {
            items.clear();
            items.emplace_back(base_year_model + y);
            items.emplace_back(m);
            if (data_kind == 0) items.emplace_back(d);
            for (int v = 1; v <= nvar; ++v) {
              const float x = clean_and_clamp(model(v, y, m, d), threshold_switch(v), threshold(v),
                                              lower_limit(v), upper_limit(v), missing_value);
              model(v, y, m, d) = x;
              items.emplace_back(x);
            }
            year.lines.push_back(format_line(format, items));
          }
        }
      } catch (...) {
        year.failure = std::current_exception();
      }
    });
    for (int k = 0; k < years; ++k) {
      for (const std::string& line : batch[static_cast<std::size_t>(k)].lines) {
        corrected_file.write_line(line);
      }
      if (batch[static_cast<std::size_t>(k)].failure) {
        std::rethrow_exception(batch[static_cast<std::size_t>(k)].failure);
      }
    }
  }
  corrected_file.close();
}
