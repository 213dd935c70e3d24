/*
 * Condenses yearly aggregates into a mean, SD, lag-1 correlation and extremes per variable, by
 * slot within the year in AVSDS and for a single yearly series in AVSDY. Both pack the valid
 * values or pairs into the front of the shared work arrays and pass their number n to BASIC and
 * AVSDCOR. Whatever a caller keeps in those work arrays is overwritten.
 */
#include "toolkit/across_year_stats.h"

#include "common/dimension.h"
#include "common/missing.h"
#include "common/temp.h"
#include "toolkit/sample_stats.h"

void AVSDS(const Array<float, 3>& aggregates, int nvar, int nyears, RealMatrix& mean,
           RealMatrix& sd, RealMatrix& lag1, int count, RealVector& minimum, RealVector& maximum,
           int extent) {
  // Clears every variable and the full extent, so slots above count and variables above nvar read
  // as zero. The extremes are reset only for variables up to nvar.
  for (int k = 1; k <= extent; ++k) {
    for (int i = 1; i <= max_vars; ++i) {
      mean(i, k) = 0.0f;
      sd(i, k) = 0.0f;
      lag1(i, k) = 0.0f;
    }
  }
  // The values of one variable, (year, slot), created afresh for the call.
  RealMatrix values("avsds_values", {max_years, extent});
  for (int i = 1; i <= nvar; ++i) {
    maximum(i) = -10000.0f;
    minimum(i) = 10000.0f;
    for (int y = 1; y <= nyears; ++y) {
      for (int k = 1; k <= count; ++k) {
        const float value = aggregates(i, y, k);
        // Written as a negated comparison so that a NaN is skipped as well.
        if (!(value > missing_aggregate)) continue;
        if (value > maximum(i)) maximum(i) = value;
        if (value < minimum(i)) minimum(i) = value;
      }
    }
    values.fill(0.0f);
    for (int y = 1; y <= nyears; ++y) {
      for (int k = 1; k <= count; ++k) values(y, k) = aggregates(i, y, k);
    }

    // Each slot against the slot before it in time; the first slot of a year pairs with the
    // last slot of the year before, so it has one pair fewer.
    for (int k = 1; k <= count; ++k) {
      int n = 0;
      for (int y = 1; y <= nyears; ++y) {
        // Year 1 has no year before it, and values(0, count) would lie outside the matrix. With 3
        // years of 12 months, slot 1 gets 2 pairs and the other slots 3.
        if (k < 2 && y < 2) continue;
        const float x = values(y, k);
        const float previous = k >= 2 ? values(y, k - 1) : values(y - 1, count);
        if (!(x > missing_aggregate && previous > missing_aggregate)) continue;
        ++n;
        work_x(n) = x;
        work_y(n) = previous;
      }
      float r, mean_x, mean_y, sd_x, sd_y;
      AVSDCOR(n, r, mean_x, mean_y, sd_x, sd_y);
      lag1(i, k) = r;
    }

    for (int k = 1; k <= count; ++k) {
      int n = 0;
      for (int y = 1; y <= nyears; ++y) {
        // Packing without gaps makes n the true sample size. With no valid value the mean comes
        // out as 0 and the SD as the floor.
        if (values(y, k) > missing_aggregate) work_x(++n) = values(y, k);
      }
      float slot_mean, slot_sd;
      BASIC(work_x, slot_mean, slot_sd, n);
      // The floor keeps every later division by the SD finite.
      if (slot_sd < 0.001f) slot_sd = 0.001f;
      sd(i, k) = slot_sd;
      mean(i, k) = slot_mean;
    }
  }
}

void AVSDY(const RealMatrix& series, int nvar, int nyears, RealVector& mean, RealVector& sd,
           RealVector& lag1, RealVector& minimum, RealVector& maximum) {
  for (int i = 1; i <= max_vars; ++i) {
    mean(i) = 0.0f;
    sd(i) = 0.0f;
    lag1(i) = 0.0f;
  }
  for (int i = 1; i <= nvar; ++i) {
    maximum(i) = -10000.0f;
    minimum(i) = 10000.0f;
    for (int y = 1; y <= nyears; ++y) {
      const float value = series(i, y);
      if (!(value > missing_aggregate)) continue;
      if (value > maximum(i)) maximum(i) = value;
      if (value < minimum(i)) minimum(i) = value;
    }

    int n = 0;
    for (int y = 1; y <= nyears; ++y) {
      if (series(i, y) > missing_aggregate) work_z(++n) = series(i, y);
    }
    float series_mean, series_sd;
    BASIC(work_z, series_mean, series_sd, n);
    if (series_sd < 0.01f) series_sd = 0.01f;
    sd(i) = series_sd;
    mean(i) = series_mean;

    n = 0;
    for (int t = 2; t <= nyears; ++t) {
      // Pairs need adjacent years; a gap is not bridged. The series 1, 3, missing, 5 gives only
      // the pair (3, 1), never (5, 3).
      if (!(series(i, t) > missing_aggregate && series(i, t - 1) > missing_aggregate)) continue;
      ++n;
      work_x(n) = series(i, t);
      work_y(n) = series(i, t - 1);
    }
    float r, mean_x, mean_y, sd_x, sd_y;
    AVSDCOR(n, r, mean_x, mean_y, sd_x, sd_y);
    // Rounding can carry r slightly past 1 when the series is a straight line.
    if (r > 1.0f) r = 1.0f;
    lag1(i) = r;
  }
}
