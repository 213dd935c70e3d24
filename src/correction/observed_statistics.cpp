#include "correction/observed_statistics.h"

#include <string>

#include "common/console.h"
#include "common/fail.h"
#include "common/format.h"

float observed_month_mean(const DataArray& obs, int v, int y, int m, int length, int base_year,
                          float missing_value) {
  float sum = 0.0f;
  int count = 0;
  for (int d = 1; d <= length; ++d) {
    const float x = obs(v, y, m, d);
    if (x > missing_value) {
      sum = (float)((double)sum + x);
      ++count;
    }
  }
  // Every later observed statistic needs a value for every month.
  if (count == 0) {
    fail("observed calibration data: variable " + std::to_string(v) + " has no valid value in " +
         "year " + std::to_string(base_year + y) + " month " + std::to_string(m));
  }
  return (float)((double)sum / count);
}

void print_triannual_warning() {
  console_line(free_form_line({"           ******WARNING****** "}));
  console_line(free_form_line({" with <40 years of data triannual parameters may be unstable!"}));
}
