#pragma once
#include "common/array.h"

// No stage of a run calls this unit; it is kept and tested as a routine its library offers.
// FACTOR, BTRANF and FINDSKEW have no caller; TRANF is called only by FACTOR and BOXCOXTRANS
// only by FINDSKEW.

// Power transforms v -> (v - shift)^exponent with a rescaling to the range 0 to 100. A negative
// value raised to a non-integral power, which has no real result, is given the sign-preserving
// power -(|v|^p) both ways, so that the transform and its inverse stay finite and undo each other.

// Chooses shift (the smallest of x(1..n) less their population SD, at most 0) and exponent for a
// power transform of x(1..n) that brings its skewness within tolerance; x (size elements) is
// rewritten with (x - shift)^exponent only when BOXCOXTRANS accepts an exponent, and exponent
// stays 1 when the skewness is already within tolerance. n below 1 gives shift 0 and exponent 1.
// n above size ends the run.
void FINDSKEW(RealVector& x, int n, float tolerance, float& shift, float& exponent, int size);

// Searches the exponent of (x - shift)^exponent in steps of 0.025 (down to 0.5 for a positive
// skewness, up to 2.5 otherwise) until the skewness lies within tolerance; on acceptance x(1..n)
// receives the transformed series and skewness its skewness. When no exponent is accepted x is
// unchanged and the last exponent tried is reported if it reduced the absolute skewness, else 1
// with the skewness of the shifted series. n above size ends the run.
void BOXCOXTRANS(RealVector& x, int n, int size, float& exponent, float shift, float& skewness,
                 float tolerance);

// Rescales to 0 to 100, per variable 1 to nvar, with min_a(i) and max_a(i) the range of the valid
// values (above missing_value) of series_a (data set 3 of the calendar; series_b is data set 1,
// series_c data set 2): the valid values of all three series and aux_value_1(i), aux_value_2(i)
// become (v - min) * 100 / (max - min). Values at or below missing_value are left alone. The range
// is copied to min_b, max_b, min_c and max_c. A variable without valid values keeps the range it
// had on entry; one whose range is empty (max = min) gets 0 to 100, the identity. The series are
// (variables, years, months, days) with the four extents given; nvar, the years, months_per_year
// or a month length beyond them, or more than work_size valid values, ends the run.
void TRANF(int nyears_a, int nyears_b, int nyears_c, int base_year_a, int base_year_b,
           int base_year_c, const IntVector& calendar_switch, const IntMatrix& month_length_table,
           int nvar, const IntVector& days_in_month, RealVector& min_a, RealVector& max_a,
           RealVector& min_b, RealVector& max_b, RealVector& min_c, RealVector& max_c,
           DataArray& series_a, DataArray& series_b, DataArray& series_c, RealVector& aux_value_1,
           RealVector& aux_value_2, int extent_vars, int extent_years, int extent_months,
           int extent_days, int data_kind, float missing_value, int months_per_year, int work_size);

// Maps rescaled, power-transformed data back: every valid value v of series_a, then series_b and
// series_c becomes (max - min) * v / 100 + min and then v^(1 / exponent) + shift, with the
// series' parameters of each variable. Only the three series are written. An exponent of 0 met
// by a valid value ends the run.
void BTRANF(int nyears_a, int nyears_b, int nyears_c, int base_year_a, int base_year_b,
            int base_year_c, const IntVector& calendar_switch, const IntMatrix& month_length_table,
            int nvar, const IntVector& days_in_month, DataArray& series_a, const RealVector& min_a,
            const RealVector& max_a, const RealVector& min_b, const RealVector& max_b,
            const RealVector& min_c, const RealVector& max_c, const RealVector& shift_a,
            const RealVector& exponent_a, const RealVector& shift_b, const RealVector& exponent_b,
            const RealVector& shift_c, const RealVector& exponent_c, DataArray& series_b,
            DataArray& series_c, int extent_vars, int extent_years, int extent_months,
            int extent_days, float missing_value, int months_per_year, int data_kind);

// Sets the transform of every variable 1 to nvar to the identity (shifts 0, exponents 1), the
// ranges to 0 to 100, and calls TRANF; status is always 100.
void FACTOR(int nyears_a, int nyears_b, int nyears_c, int base_year_a, int base_year_b,
            int base_year_c, const IntVector& calendar_switch, const IntMatrix& month_length_table,
            int nvar, const IntVector& days_in_month, RealVector& shift_a, RealVector& exponent_a,
            RealVector& shift_b, RealVector& exponent_b, RealVector& shift_c,
            RealVector& exponent_c, RealVector& min_a, RealVector& max_a, RealVector& min_b,
            RealVector& max_b, RealVector& min_c, RealVector& max_c, DataArray& series_a,
            DataArray& series_b, DataArray& series_c, RealVector& aux_value_1,
            RealVector& aux_value_2, int extent_vars, int extent_years, int extent_months,
            int extent_days, int work_size, float missing_value, int& status, int months_per_year,
            int data_kind);
