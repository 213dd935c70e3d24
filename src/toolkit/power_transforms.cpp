/*
 * Reduces the skewness of a series with a shift and a power, puts calendar-shaped series on a 0 to
 * 100 scale, and maps them back. FINDSKEW picks the shift and hands the exponent search to
 * BOXCOXTRANS. FACTOR resets the parameters to the identity, then TRANF derives a range from
 * series_a and scales all three series with it; BTRANF undoes the scale first, then the power and
 * the shift. TRANF and BTRANF reach the data through one calendar walk that checks the declared
 * extents. Arrays are 1-based and rewritten in place, and a breached limit goes to fail.
 */
#include "toolkit/power_transforms.h"

#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "common/fail.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

// v^p in double; a negative v with a non-integral p, which has no real power, takes -(|v|^p).
double signed_power(double v, double p) {
  // With v = -4, p = 2.5 gives -(4^2.5) = -32, where std::pow would return NaN; p = 2 is integral
  // and takes the plain power, 16.
  if (v < 0.0 && p != std::floor(p)) return -std::pow(-v, p);
  return std::pow(v, p);
}

// A working vector of one call, created on entry.
std::unique_ptr<RealVector> create_vector(const char* routine, const char* name, int extent) {
  // Both handlers are empty, so either exception drops out of the try block to the fail call
  // below, which reports the extent asked for.
  try {
    return std::make_unique<RealVector>(name, RealVector::Bounds{extent});
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  fail(std::string(routine) + ": cannot create the working array of " + std::to_string(extent) +
       " values");
}

// n counts the values in use and size is the declared extent, so n == size passes. Callers run
// this before they touch an element.
void check_length(const char* routine, int n, int size) {
  if (n > size) {
    fail(std::string(routine) + ": " + std::to_string(n) + " values exceed the series of " +
         std::to_string(size));
  }
}

// One series of the transforms with the data-set number of its calendar.
struct Series {
  DataArray& values;
  const char* name;
  // Handed to data_month_length, so it decides which calendar the walk follows; a wrong number
  // walks the series over another data set's month lengths.
  int number;  // 3 series_a, 1 series_b, 2 series_c
  int base_year;
  int nyears;
};

// The calendar shared by the three series and the declared extents of their arrays.
struct Calendar {
  const char* routine;
  int data_kind;
  int months_per_year;
  // The references point at the caller's arguments, so a Calendar must not outlive the call that
  // builds it.
  const IntVector& calendar_switch;
  const IntMatrix& month_length_table;
  const IntVector& days_in_month;
  int extent_vars;
  int extent_years;
  int extent_months;
  int extent_days;
};

[[noreturn]] void beyond_extent(const Calendar& calendar, const Series& series, const char* what,
                                int value, int extent) {
  fail(std::string(calendar.routine) + ": " + std::to_string(value) + " " + what + " of " +
       series.name + " exceed the declared extent of " + std::to_string(extent));
}

// Calls visit(value) for every day slot of variable i of the series over its calendar: years,
// then months, then days in ascending order.
template <typename Visit>
void walk_series(const Calendar& calendar, Series& series, int i, Visit visit) {
  // The checks come before any element access, but they run per walk: a variable beyond the extent
  // is found only when the caller's loop reaches it, after the earlier variables have been
  // handled.
  if (i > calendar.extent_vars)
    beyond_extent(calendar, series, "variables", i, calendar.extent_vars);
  if (series.nyears > calendar.extent_years) {
    beyond_extent(calendar, series, "years", series.nyears, calendar.extent_years);
  }
  if (calendar.months_per_year > calendar.extent_months) {
    beyond_extent(calendar, series, "months", calendar.months_per_year, calendar.extent_months);
  }
  for (int y = 1; y <= series.nyears; ++y) {
    for (int m = 1; m <= calendar.months_per_year; ++m) {
      // Asked for afresh each month, because the length can change with the year (February 29) and
      // with the data set of the series.
      const int days = data_month_length(calendar.data_kind, m, y, series.base_year, series.number,
                                         calendar.calendar_switch, calendar.month_length_table,
                                         calendar.days_in_month);
      // A month that is too long is noticed only on arrival; the slots of earlier months have been
      // visited, and perhaps rewritten, by then.
      if (days > calendar.extent_days) {
        beyond_extent(calendar, series, "days", days, calendar.extent_days);
      }
      // The slot goes to visit as a reference, which lets one walk serve both reading and
      // rewriting.
      for (int d = 1; d <= days; ++d) visit(series.values(i, y, m, d));
    }
  }
}

// (v - min) * 100 / (max - min), the multiplication before the division.
float rescale(float v, float minimum, float maximum) {
  // 7 in the range 2 to 12 gives 5 * 100 / 10 = 50. Values outside the range are not clipped. The
  // divisor is maximum - minimum, so callers must pass a range with a spread.
  return (float)(((double)v - minimum) * (double)100.0f / ((double)maximum - minimum));
}

}  // namespace

void FINDSKEW(RealVector& x, int n, float tolerance, float& shift, float& exponent, int size) {
  check_length("FINDSKEW", n, size);
  // Set before the early return, so it also stands when the series is empty or its skewness needs
  // no correction.
  exponent = 1.0f;
  // The smallest of no values is not defined; an empty series takes the identity transform.
  if (n < 1) {
    shift = 0.0f;
    return;
  }
  shift = x(1);
  for (int i = 2; i <= n; ++i) {
    if (x(i) < shift) shift = x(i);
  }
  float mean, sd;
  BASIC(x, mean, sd, n);
  // One SD below the smallest value keeps every shifted value at or above 0.
  shift = (float)((double)shift - sd);
  // For 3, 2, 1, 10 the smallest value is 1 and the SD about 3.54, which gives -2.54. For 100,
  // 101, 102 the difference is about 99.2 and is capped at 0; the values are then all positive and
  // need no shift.
  if (shift > 0.0f) shift = 0.0f;
  float s;
  // Measured on the unshifted series, since subtracting a constant does not change skewness apart
  // from rounding.
  SKEW(x, n, size, s);
  if (std::fabs((double)s) > (double)tolerance) {
    float skewness;
    BOXCOXTRANS(x, n, size, exponent, shift, skewness, tolerance);
  }
}

void BOXCOXTRANS(RealVector& x, int n, int size, float& exponent, float shift, float& skewness,
                 float tolerance) {
  check_length("BOXCOXTRANS", n, size);
  // Both vectors have the full extent that is passed to SKEW, though only the first n elements are
  // filled. Working on copies keeps x intact until an exponent is accepted.
  std::unique_ptr<RealVector> shifted_storage =
      create_vector("BOXCOXTRANS", "shifted series", size);
  std::unique_ptr<RealVector> powered_storage =
      create_vector("BOXCOXTRANS", "transformed series", size);
  RealVector& y = *shifted_storage;
  RealVector& z = *powered_storage;

  for (int i = 1; i <= n; ++i) y(i) = (float)((double)x(i) - shift);
  SKEW(y, n, size, skewness);
  // Kept to judge an exhausted search, because transform overwrites skewness.
  const float s0 = skewness;
  exponent = 1.0f;
  const double step = (double)0.025f;

  // Each exponent is a single-precision value rounded after every step.
  auto transform = [&]() {
    // Every power starts from the shifted values in y, not from the previous z, so the exponents
    // do not compound.
    for (int i = 1; i <= n; ++i) z(i) = (float)signed_power((double)y(i), (double)exponent);
    SKEW(z, n, size, skewness);
  };
  bool transformed = false;
  bool accepted = false;
  // Exponents below 1 pull in the long right tail of a positive skewness; a negative one needs
  // exponents above 1. The sign found here fixes the direction for the whole search.
  if (skewness > 0.0f) {
    for (;;) {
      if (skewness <= tolerance) {
        accepted = true;
        break;
      }
      exponent = (float)((double)exponent - step);
      // Rounding decides what happens at the limit: 20 steps lead to 0.5000005, which is still
      // tried, and the 21st falls below 0.5 and ends the search.
      if (exponent < 0.5f) break;
      transform();
      transformed = true;
    }
    if (!accepted) {
      // Here skewness belongs to the last exponent tried, while exponent is already one step
      // beyond it. Adding the step back makes the two match again.
      if (skewness >= s0) {
        exponent = 1.0f;
        skewness = s0;
      } else {
        exponent = (float)((double)exponent + step);
      }
    }
  } else {
    for (;;) {
      if (skewness >= -tolerance) {
        accepted = true;
        break;
      }
      exponent = (float)((double)exponent + step);
      if (exponent > 2.5f) break;
      transform();
      transformed = true;
    }
    if (!accepted) {
      // Mirror of the downward case: an improvement is now a rise towards 0, so the comparison
      // with s0 is reversed and the step is taken off.
      if (skewness <= s0) {
        exponent = 1.0f;
        skewness = s0;
      } else {
        exponent = (float)((double)exponent - step);
      }
    }
  }
  if (!accepted) return;
  // Accepted at the first test, the shifted series is the transform with exponent 1.
  const RealVector& result = transformed ? z : y;
  for (int i = 1; i <= n; ++i) x(i) = result(i);
}

void TRANF(int nyears_a, int nyears_b, int nyears_c, int base_year_a, int base_year_b,
           int base_year_c, const IntVector& calendar_switch, const IntMatrix& month_length_table,
           int nvar, const IntVector& days_in_month, RealVector& min_a, RealVector& max_a,
           RealVector& min_b, RealVector& max_b, RealVector& min_c, RealVector& max_c,
           DataArray& series_a, DataArray& series_b, DataArray& series_c, RealVector& aux_value_1,
           RealVector& aux_value_2, int extent_vars, int extent_years, int extent_months,
           int extent_days, int data_kind, float missing_value, int months_per_year,
           int work_size) {
  const Calendar calendar{
      "TRANF",       data_kind,   months_per_year, calendar_switch, month_length_table,
      days_in_month, extent_vars, extent_years,    extent_months,   extent_days};
  Series a{series_a, "series_a", 3, base_year_a, nyears_a};
  Series b{series_b, "series_b", 1, base_year_b, nyears_b};
  Series c{series_c, "series_c", 2, base_year_c, nyears_c};
  std::unique_ptr<RealVector> storage = create_vector("TRANF", "valid values", work_size);
  RealVector& valid_values = *storage;

  for (int i = 1; i <= nvar; ++i) {
    // The first walk over series_a only reads, since the range must be complete before any value
    // is rescaled.
    int count = 0;
    walk_series(calendar, a, i, [&](float& v) {
      // A NaN compares false and is therefore skipped like a missing value.
      if (!(v > missing_value)) return;
      // Tested before the store, so count never passes the end of valid_values and exactly
      // work_size values are still accepted.
      if (count == work_size) {
        fail("TRANF: variable " + std::to_string(i) + " of series_a has more than " +
             std::to_string(work_size) + " valid values");
      }
      valid_values(++count) = v;
      // The first valid value replaces whatever range came in, so the entry values of min_a and
      // max_a do not affect the result.
      if (count == 1) {
        min_a(i) = v;
        max_a(i) = v;
      } else {
        if (v < min_a(i)) min_a(i) = v;
        if (v > max_a(i)) max_a(i) = v;
      }
    });
    // An empty range has nothing to scale by; the identity range keeps the values as they are
    // and BTRANF maps them back unchanged.
    if (max_a(i) == min_a(i)) {
      min_a(i) = 0.0f;
      max_a(i) = 100.0f;
    }
    // One range for all three series keeps them comparable; values of series_b or series_c outside
    // it land below 0 or above 100.
    min_b(i) = min_c(i) = min_a(i);
    max_b(i) = max_c(i) = max_a(i);

    walk_series(calendar, a, i, [&](float& v) {
      if (v > missing_value) v = rescale(v, min_a(i), max_a(i));
    });
    aux_value_1(i) = rescale(aux_value_1(i), min_a(i), max_a(i));
    aux_value_2(i) = rescale(aux_value_2(i), min_a(i), max_a(i));
    // Missing values of series_b and series_c keep their value, as in series_a: rescaled they
    // could rise above missing_value and pass for data.
    walk_series(calendar, b, i, [&](float& v) {
      if (v > missing_value) v = rescale(v, min_b(i), max_b(i));
    });
    walk_series(calendar, c, i, [&](float& v) {
      if (v > missing_value) v = rescale(v, min_c(i), max_c(i));
    });
  }
}

void BTRANF(int nyears_a, int nyears_b, int nyears_c, int base_year_a, int base_year_b,
            int base_year_c, const IntVector& calendar_switch, const IntMatrix& month_length_table,
            int nvar, const IntVector& days_in_month, DataArray& series_a, const RealVector& min_a,
            const RealVector& max_a, const RealVector& min_b, const RealVector& max_b,
            const RealVector& min_c, const RealVector& max_c, const RealVector& shift_a,
            const RealVector& exponent_a, const RealVector& shift_b, const RealVector& exponent_b,
            const RealVector& shift_c, const RealVector& exponent_c, DataArray& series_b,
            DataArray& series_c, int extent_vars, int extent_years, int extent_months,
            int extent_days, float missing_value, int months_per_year, int data_kind) {
  const Calendar calendar{"BTRANF",           data_kind,     months_per_year, calendar_switch,
                          month_length_table, days_in_month, extent_vars,     extent_years,
                          extent_months,      extent_days};
  Series a{series_a, "series_a", 3, base_year_a, nyears_a};
  Series b{series_b, "series_b", 1, base_year_b, nyears_b};
  Series c{series_c, "series_c", 2, base_year_c, nyears_c};
  // Ties each series to its own parameters so that one loop serves all three. The members are
  // references, so a series can be written through a const Parameters.
  struct Parameters {
    Series& series;
    const RealVector& minimum;
    const RealVector& maximum;
    const RealVector& shift;
    const RealVector& exponent;
  };
  const Parameters all[] = {{a, min_a, max_a, shift_a, exponent_a},
                            {b, min_b, max_b, shift_b, exponent_b},
                            {c, min_c, max_c, shift_c, exponent_c}};

  for (int i = 1; i <= nvar; ++i) {
    for (const Parameters& p : all) {
      const float minimum = p.minimum(i);
      const float maximum = p.maximum(i);
      const float shift = p.shift(i);
      const float exponent = p.exponent(i);
      walk_series(calendar, p.series, i, [&](float& v) {
        if (!(v > missing_value)) return;
        // (v - shift)^0 is 1 for every v: such a transform has no inverse.
        if (exponent == 0.0f) {
          fail("BTRANF: exponent 0 of variable " + std::to_string(i) + " of " + p.series.name +
               " cannot be inverted");
        }
        // Undoes rescale: 50 in the range 2 to 12 gives 10 * 50 / 100 + 2 = 7. It has to precede
        // the power, because the scaling was the last step forward.
        v = (float)(((double)maximum - minimum) * v / (double)100.0f + minimum);
        // With exponent 0.5 and shift -1, 7 becomes 7^2 - 1 = 48; forward, (48 + 1)^0.5 is 7
        // again.
        v = (float)(signed_power((double)v, 1.0 / (double)exponent) + shift);
      });
    }
  }
}

void FACTOR(int nyears_a, int nyears_b, int nyears_c, int base_year_a, int base_year_b,
            int base_year_c, const IntVector& calendar_switch, const IntMatrix& month_length_table,
            int nvar, const IntVector& days_in_month, RealVector& shift_a, RealVector& exponent_a,
            RealVector& shift_b, RealVector& exponent_b, RealVector& shift_c,
            RealVector& exponent_c, RealVector& min_a, RealVector& max_a, RealVector& min_b,
            RealVector& max_b, RealVector& min_c, RealVector& max_c, DataArray& series_a,
            DataArray& series_b, DataArray& series_c, RealVector& aux_value_1,
            RealVector& aux_value_2, int extent_vars, int extent_years, int extent_months,
            int extent_days, int work_size, float missing_value, int& status, int months_per_year,
            int data_kind) {
  status = 100;
  // These defaults must be in place before TRANF runs: it keeps the entry range of a variable
  // without valid values, and 0 to 100 makes that range the identity.
  for (int i = 1; i <= nvar; ++i) {
    shift_a(i) = shift_b(i) = shift_c(i) = 0.0f;
    exponent_a(i) = exponent_b(i) = exponent_c(i) = 1.0f;
    min_a(i) = min_b(i) = min_c(i) = 0.0f;
    max_a(i) = max_b(i) = max_c(i) = 100.0f;
  }
  TRANF(nyears_a, nyears_b, nyears_c, base_year_a, base_year_b, base_year_c, calendar_switch,
        month_length_table, nvar, days_in_month, min_a, max_a, min_b, max_b, min_c, max_c, series_a,
        series_b, series_c, aux_value_1, aux_value_2, extent_vars, extent_years, extent_months,
        extent_days, data_kind, missing_value, months_per_year, work_size);
}
