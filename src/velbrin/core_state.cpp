/*
 * Defines the single instance of the arrays and scalars that the correction steps share, and sizes
 * them from the number of variables and of year indices. Apart from the three daily sample-size
 * tables, the arrays are defined without a shape, so allocate_core_state() has to run before a
 * step indexes them. It checks the two extents first, sizes the bounds and clears the scalars,
 * then shapes the series, the statistics, the lag-1 models and the sorted samples. The size_set
 * and size_record overloads are picked by rank, so a set or record of a given rank gets its shape
 * in one place.
 */
#include "velbrin/core_state.h"

#include "common/dimension.h"
#include "correction/core_checks.h"

// Every array starts empty and gets its shape from allocate_core_state() at the core's entry.
#define STATISTICS_SET(rank, set)                                                                  \
  StatisticsSet<rank> set {                                                                        \
    Array<float, rank>(#set ".mean"), Array<float, rank>(#set ".sd"),                              \
        Array<float, rank>(#set ".lag1"), RealVector(#set ".minimum"), RealVector(#set ".maximum") \
  }
// The # operator turns the object's name into text that is joined to the member's, so
// obs_lag1_model_day holds arrays named obs_lag1_model_day.coefficient and
// obs_lag1_model_day.innovation. The initialisers are positional and must keep the member order of
// Lag1ModelRecord.
#define LAG1_MODEL_RECORD(rank, record)                                                   \
  Lag1ModelRecord<rank> record {                                                          \
    Array<float, rank>(#record ".coefficient"), Array<float, rank>(#record ".innovation") \
  }

namespace velbrin {

RealMatrix bound_low("bound_low");
RealMatrix bound_high("bound_high");
int triannual_on = 0;
int n_blocks_obs = 0;
int n_blocks_model = 0;
int n_blocks_cal = 0;

DataArray working_copy("working_copy");
DataArray working_day("working_day");
Array<float, 3> aggregate_month("aggregate_month");
Array<float, 3> working_month("working_month");
Array<float, 3> aggregate_season("aggregate_season");
Array<float, 3> working_season("working_season");
RealMatrix aggregate_year("aggregate_year");
RealMatrix working_year("working_year");
RealMatrix aggregate_triannual("aggregate_triannual");
RealMatrix working_triannual("working_triannual");

Array<float, 3> obs_month("obs_month");
Array<float, 3> obs_season("obs_season");
RealMatrix obs_year("obs_year");
RealMatrix obs_triannual("obs_triannual");
// The rank given here must match the extern declaration in the header, where DayStatistics has
// rank 3, CellStatistics rank 2 and SeriesStatistics rank 1; a different rank does not compile.
STATISTICS_SET(3, obs_stats_day);
STATISTICS_SET(2, obs_stats_month);
STATISTICS_SET(2, obs_stats_season);
STATISTICS_SET(1, obs_stats_year);
STATISTICS_SET(1, obs_stats_triannual);
// A record has one rank more than the statistics set of its scale, because the matrix indices (i,
// j) take the place of the single variable index.
LAG1_MODEL_RECORD(4, obs_lag1_model_day);
LAG1_MODEL_RECORD(3, obs_lag1_model_month);
LAG1_MODEL_RECORD(3, obs_lag1_model_season);
LAG1_MODEL_RECORD(2, obs_lag1_model_year);
LAG1_MODEL_RECORD(2, obs_lag1_model_triannual);

STATISTICS_SET(3, cal_stats_day);
STATISTICS_SET(2, cal_stats_month);
STATISTICS_SET(2, cal_stats_season);
STATISTICS_SET(1, cal_stats_year);
STATISTICS_SET(1, cal_stats_triannual);
LAG1_MODEL_RECORD(4, cal_lag1_model_day);
LAG1_MODEL_RECORD(3, cal_lag1_model_month);
LAG1_MODEL_RECORD(3, cal_lag1_model_season);
LAG1_MODEL_RECORD(2, cal_lag1_model_year);
LAG1_MODEL_RECORD(2, cal_lag1_model_triannual);

// The current family has no lag-1 records: the correlation walk combines the observed and the
// calibration models and needs only the mean and SD of the current series.
STATISTICS_SET(3, cur_stats_day);
STATISTICS_SET(2, cur_stats_month);
STATISTICS_SET(2, cur_stats_season);
STATISTICS_SET(1, cur_stats_year);
STATISTICS_SET(1, cur_stats_triannual);

// These extents do not depend on the run, so the shape is given here and allocate_core_state()
// only clears the counts.
IntMatrix obs_day_sample_size("obs_day_sample_size", {max_months, max_days});
IntMatrix cal_day_sample_size("cal_day_sample_size", {max_months, max_days});
IntMatrix cur_day_sample_size("cur_day_sample_size", {max_months, max_days});
Array<float, 3> obs_sorted_month("obs_sorted_month");
Array<float, 3> cal_sorted_month("cal_sorted_month");
Array<float, 3> cur_sorted_month("cur_sorted_month");
Array<float, 3> obs_sorted_season("obs_sorted_season");
Array<float, 3> cal_sorted_season("cal_sorted_season");
Array<float, 3> cur_sorted_season("cur_sorted_season");
RealMatrix obs_sorted_year("obs_sorted_year");
RealMatrix cal_sorted_year("cal_sorted_year");
RealMatrix cur_sorted_year("cur_sorted_year");
RealMatrix obs_sorted_triannual("obs_sorted_triannual");
RealMatrix cal_sorted_triannual("cal_sorted_triannual");
RealMatrix cur_sorted_triannual("cur_sorted_triannual");

namespace {

// Statistics sets keep every variable slot: the across-year statistics clear all max_vars
// variables of their outputs, whatever the number in use.
void size_set(StatisticsSet<3>& set) {
  set.mean.resize({max_vars, max_months, max_days});
  set.sd.resize({max_vars, max_months, max_days});
  set.lag1.resize({max_vars, max_months, max_days});
  set.minimum.resize({max_vars});
  set.maximum.resize({max_vars});
}

// The extent is the capacity, max_months or max_seasons, not the number of cells in use. The
// correlation correction passes the same capacity to AVSDS along with the set.
void size_set(StatisticsSet<2>& set, int extent) {
  set.mean.resize({max_vars, extent});
  set.sd.resize({max_vars, extent});
  set.lag1.resize({max_vars, extent});
  set.minimum.resize({max_vars});
  set.maximum.resize({max_vars});
}

void size_set(StatisticsSet<1>& set) {
  set.mean.resize({max_vars});
  set.sd.resize({max_vars});
  set.lag1.resize({max_vars});
  set.minimum.resize({max_vars});
  set.maximum.resize({max_vars});
}

// Unlike the statistics sets, the matrices are sized by the variables in use. With nvar 2, a
// calendar day holds a 2 by 2 coefficient matrix and a 2 by 2 innovation matrix.
void size_record(Lag1ModelRecord<4>& record, int nvar) {
  record.coefficient.resize({max_months, max_days, nvar, nvar});
  record.innovation.resize({max_months, max_days, nvar, nvar});
}

void size_record(Lag1ModelRecord<3>& record, int nvar, int extent) {
  record.coefficient.resize({extent, nvar, nvar});
  record.innovation.resize({extent, nvar, nvar});
}

void size_record(Lag1ModelRecord<2>& record, int nvar) {
  record.coefficient.resize({nvar, nvar});
  record.innovation.resize({nvar, nvar});
}

}  // namespace

void allocate_core_state(int nvar, int nyears) {
  // Comes before the first resize, so extents beyond the capacities end the run while the storage
  // is still untouched.
  check_state_extents(nvar, nyears);
  bound_low.resize({10, nvar});
  bound_high.resize({10, nvar});
  // Reset by hand because scalars have no resize to clear them; a second call, as tests make,
  // would otherwise keep the block counts of the run before.
  triannual_on = 0;
  n_blocks_obs = 0;
  n_blocks_model = 0;
  n_blocks_cal = 0;

  working_copy.resize({nvar, nyears, max_months, max_days});
  working_day.resize({nvar, nyears, max_months, max_days});
  for (Array<float, 3>* a : {&aggregate_month, &working_month, &obs_month})
    a->resize({nvar, nyears, max_months});
  for (Array<float, 3>* a : {&aggregate_season, &working_season, &obs_season})
    a->resize({nvar, nyears, max_seasons});
  // Three-year series share the annual extent. A block needs three years, so 10 years give at most
  // 3 blocks and the rest of the second index stays unused.
  for (RealMatrix* a : {&aggregate_year, &working_year, &aggregate_triannual, &working_triannual,
                        &obs_year, &obs_triannual})
    a->resize({nvar, nyears});

  for (StatisticsSet<3>* set : {&obs_stats_day, &cal_stats_day, &cur_stats_day}) size_set(*set);
  for (StatisticsSet<2>* set : {&obs_stats_month, &cal_stats_month, &cur_stats_month})
    size_set(*set, max_months);
  for (StatisticsSet<2>* set : {&obs_stats_season, &cal_stats_season, &cur_stats_season})
    size_set(*set, max_seasons);
  for (StatisticsSet<1>* set : {&obs_stats_year, &cal_stats_year, &cur_stats_year,
                                &obs_stats_triannual, &cal_stats_triannual, &cur_stats_triannual})
    size_set(*set);

  for (Lag1ModelRecord<4>* record : {&obs_lag1_model_day, &cal_lag1_model_day})
    size_record(*record, nvar);
  for (Lag1ModelRecord<3>* record : {&obs_lag1_model_month, &cal_lag1_model_month})
    size_record(*record, nvar, max_months);
  for (Lag1ModelRecord<3>* record : {&obs_lag1_model_season, &cal_lag1_model_season})
    size_record(*record, nvar, max_seasons);
  for (Lag1ModelRecord<2>* record : {&obs_lag1_model_year, &cal_lag1_model_year,
                                     &obs_lag1_model_triannual, &cal_lag1_model_triannual})
    size_record(*record, nvar);

  // Filled instead of resized, since the shape dates from the definition; without this the counts
  // of an earlier call would remain.
  for (IntMatrix* sizes : {&obs_day_sample_size, &cal_day_sample_size, &cur_day_sample_size})
    sizes->fill(0);
  // The rank is the last index and runs to nyears because a year adds one value to the sample of a
  // month: 16 years give ranks 1 to 16.
  for (Array<float, 3>* a : {&obs_sorted_month, &cal_sorted_month, &cur_sorted_month})
    a->resize({nvar, max_months, nyears});
  for (Array<float, 3>* a : {&obs_sorted_season, &cal_sorted_season, &cur_sorted_season})
    a->resize({nvar, max_seasons, nyears});
  for (RealMatrix* a : {&obs_sorted_year, &cal_sorted_year, &cur_sorted_year, &obs_sorted_triannual,
                        &cal_sorted_triannual, &cur_sorted_triannual})
    a->resize({nvar, nyears});
}

}  // namespace velbrin
