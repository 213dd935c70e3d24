#include "report/daily_moments.h"

#include <algorithm>
#include <string>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/parallel.h"
#include "report/empirical_distributions.h"
#include "report/side_days.h"
#include "toolkit/sample_stats.h"

namespace {

// The valid values of variable v on one side, in time order with the gaps closed up, into
// sample(1..n); gives n.
int daily_sample(const StatsCall& call, const SideDays& days, int v, RealVector& sample) {
  const float* column = day_column(days, v);
  int n = 0;
  for (int t = 1; t <= days.n_slots; ++t) {
    const float x = column[t - 1];
    if (x > call.missing_value) {
      if (n == max_series) {
        fail("statistics report: variable " + std::to_string(v) + " has more than " +
             std::to_string(max_series) + " valid daily values");
      }
      ++n;
      sample(n) = x;
    }
  }
  return n;
}

// The moments of one side of variable v, then its sorted sample kept for the distributions;
// gives the sample size. sample and later are the task's own series.
int side_moments(const StatsCall& call, Side side, const SideDays& days, int v, RealVector& sample,
                 RealVector& later) {
  const bool observed = side == Side::observed;
  const int n = daily_sample(call, days, v, sample);

  float skewness = 0.0f;
  SKEW(sample, n, max_series, skewness);

  // With fewer than two values (lag 1) or three (lag 2) there are no pairs; AVSDCOR then gives 0
  // for every result, so the moments of such a short sample are 0 rather than 0 / 0.
  float r1 = 0.0f, mean = 0.0f, mean_y = 0.0f, sd = 0.0f, sd_y = 0.0f;
  for (int k = 1; k <= n - 1; ++k) later(k) = sample(k + 1);
  AVSDCOR(sample, later, n - 1, r1, mean, mean_y, sd, sd_y);

  float r2 = 0.0f, mean_x2 = 0.0f, mean_y2 = 0.0f, sd_x2 = 0.0f, sd_y2 = 0.0f;
  for (int k = 1; k <= n - 2; ++k) later(k) = sample(k + 2);
  AVSDCOR(sample, later, n - 2, r2, mean_x2, mean_y2, sd_x2, sd_y2);

  (observed ? mean_observed_daily : mean_modelled_daily)(v) = mean;
  (observed ? sd_observed_daily : sd_modelled_daily)(v) = sd;
  (observed ? lag1_observed_daily : lag1_modelled_daily)(v) = r1;
  (observed ? lag2_observed_daily : lag2_modelled_daily)(v) = r2;
  (observed ? skew_observed_daily : skew_modelled_daily)(v) = skewness;

  // The moments are taken in time order; only then is the sample sorted for the distributions.
  store_daily_sample(side, v, sample, n);
  return n;
}

}  // namespace

void daily_moments(const StatsCall& call) {
  clear_daily_samples();
  // Each variable is one task (observed side, then model side), so a failure is the one that the
  // walk over the variables in order meets first.
  IntVector observed_count("daily sample sizes, observed", {max_vars});
  IntVector modelled_count("daily sample sizes, modelled", {max_vars});
  const BothSides sides(call);
  parallel_for(call.nvar, [&](int v) {
    // Room for every slot of the side, up to the capacity of a series.
    const int room =
        std::max(1, std::min(max_series, std::max(sides.observed.n_slots, sides.modelled.n_slots)));
    RealVector sample("daily sample", {room});
    RealVector later("daily sample, later members", {room});
    observed_count(v) = side_moments(call, Side::observed, sides.observed, v, sample, later);
    modelled_count(v) = side_moments(call, Side::modelled, sides.modelled, v, sample, later);
  });
  if (call.nvar >= 1) {
    pdf_count_observed_daily = observed_count(call.nvar);
    pdf_count_modelled_daily = modelled_count(call.nvar);
  }
}
