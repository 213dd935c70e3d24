/*
 * Holds the single instance of the storage that the correction steps share, and shapes it for a
 * run. The definitions create arrays without extents, so allocate_core_state() has to run before a
 * step indexes them. It checks the requested sizes, clears the scalars, then resizes the arrays in
 * groups of equal shape. A new array takes three edits: the extern declaration in the header, the
 * definition here and an entry in the group with its shape, without which it stays empty.
 */
#include "askarn/core_state.h"

#include "common/dimension.h"
#include "correction/core_checks.h"

namespace askarn {

// Every array starts empty and gets its shape from allocate_core_state() at the core's entry.
RealMatrix low_bound("low_bound");
// The row is the period and the column the variable, so one variable can have different limits in
// periods 1 and 2.
RealMatrix high_bound("high_bound");
// The triannual ratio needs both this switch and a block count above 0; with either at 0 the
// combination uses 1 for it.
int triannual_on = 0;
int nblocks_obs = 0;
// Follows the period in hand, unlike nblocks_obs, because the two can differ in length. An 11-year
// period has 3 complete blocks, and its last two years form none. The three-year correlation
// correction takes this count as the length of its series.
int nblocks_period = 0;
Array<float, 3> mean_obs_daily("mean_obs_daily");
Array<float, 3> sd_obs_daily("sd_obs_daily");
Array<float, 3> lag1_obs_daily("lag1_obs_daily");
// Month and day come first here, while the means above start with the variable; fixing the first
// two indices leaves one variable-by-variable matrix.
Array<float, 4> coef_obs_daily("coef_obs_daily");
Array<float, 4> innov_obs_daily("innov_obs_daily");
// The observed aggregates are series with a year or block index, so they are shaped with the model
// series and not with the statistics tables around them.
Array<float, 3> obs_monthly("obs_monthly");
Array<float, 3> obs_seasonal("obs_seasonal");
RealMatrix obs_annual("obs_annual");
RealMatrix obs_triannual("obs_triannual");
RealMatrix mean_obs_monthly("mean_obs_monthly");
RealMatrix sd_obs_monthly("sd_obs_monthly");
RealMatrix lag1_obs_monthly("lag1_obs_monthly");
Array<float, 3> coef_obs_monthly("coef_obs_monthly");
Array<float, 3> innov_obs_monthly("innov_obs_monthly");
RealMatrix mean_obs_seasonal("mean_obs_seasonal");
RealMatrix sd_obs_seasonal("sd_obs_seasonal");
RealMatrix lag1_obs_seasonal("lag1_obs_seasonal");
Array<float, 3> coef_obs_seasonal("coef_obs_seasonal");
Array<float, 3> innov_obs_seasonal("innov_obs_seasonal");
RealVector mean_obs_annual("mean_obs_annual");
RealVector sd_obs_annual("sd_obs_annual");
RealVector lag1_obs_annual("lag1_obs_annual");
RealMatrix coef_obs_annual("coef_obs_annual");
RealMatrix innov_obs_annual("innov_obs_annual");
RealVector mean_obs_triannual("mean_obs_triannual");
RealVector sd_obs_triannual("sd_obs_triannual");
RealVector lag1_obs_triannual("lag1_obs_triannual");
RealMatrix coef_obs_triannual("coef_obs_triannual");
RealMatrix innov_obs_triannual("innov_obs_triannual");
// The daily-resolution arrays are the only series whose size grows with variables, years, months
// and days together, so they follow the run's extents and not the capacities.
DataArray working_copy("working_copy");
DataArray series_daily_raw("series_daily_raw");
DataArray series_daily("series_daily");
DataArray series_daily_corrected("series_daily_corrected");
Array<float, 3> series_monthly_raw("series_monthly_raw");
Array<float, 3> series_monthly("series_monthly");
Array<float, 3> series_monthly_corrected("series_monthly_corrected");
Array<float, 3> series_seasonal_raw("series_seasonal_raw");
Array<float, 3> series_seasonal("series_seasonal");
Array<float, 3> series_seasonal_corrected("series_seasonal_corrected");
RealMatrix series_annual_raw("series_annual_raw");
RealMatrix series_annual("series_annual");
RealMatrix series_annual_corrected("series_annual_corrected");
RealMatrix series_triannual_raw("series_triannual_raw");
RealMatrix series_triannual("series_triannual");
RealMatrix series_triannual_corrected("series_triannual_corrected");
// These tables carry results from period 1 to period 2. Running period 2 first would read the
// zeros left by allocation or, in a later pass, the values of the pass before.
Array<float, 3> mean_model_daily("mean_model_daily");
Array<float, 3> sd_model_daily("sd_model_daily");
Array<float, 3> lag1_model_daily("lag1_model_daily");
Array<float, 4> coef_model_daily("coef_model_daily");
// Holds inverses, while innov_obs_daily holds matrices as fitted, so the two cannot be exchanged
// or compared entry by entry.
Array<float, 4> innov_inv_model_daily("innov_inv_model_daily");
RealMatrix mean_model_monthly("mean_model_monthly");
RealMatrix sd_model_monthly("sd_model_monthly");
RealMatrix lag1_model_monthly("lag1_model_monthly");
Array<float, 3> coef_model_monthly("coef_model_monthly");
Array<float, 3> innov_inv_model_monthly("innov_inv_model_monthly");
RealMatrix mean_model_seasonal("mean_model_seasonal");
RealMatrix sd_model_seasonal("sd_model_seasonal");
RealMatrix lag1_model_seasonal("lag1_model_seasonal");
Array<float, 3> coef_model_seasonal("coef_model_seasonal");
Array<float, 3> innov_inv_model_seasonal("innov_inv_model_seasonal");
RealVector mean_model_annual("mean_model_annual");
RealVector sd_model_annual("sd_model_annual");
RealVector lag1_model_annual("lag1_model_annual");
// The model's three-year statistics have tables of their own, unlike the current ones, because
// period 2 still needs them after the annual tables have been filled.
RealVector mean_model_triannual("mean_model_triannual");
RealVector sd_model_triannual("sd_model_triannual");
RealVector lag1_model_triannual("lag1_model_triannual");
RealMatrix coef_model_annual("coef_model_annual");
RealMatrix innov_inv_model_annual("innov_inv_model_annual");
RealMatrix coef_model_triannual("coef_model_triannual");
RealMatrix innov_inv_model_triannual("innov_inv_model_triannual");
// Refreshed from the working series before use, so a value left here describes the last step that
// ran and not the finished series.
Array<float, 3> mean_cur_daily("mean_cur_daily");
Array<float, 3> sd_cur_daily("sd_cur_daily");
Array<float, 3> lag1_cur_daily("lag1_cur_daily");
RealMatrix mean_cur_monthly("mean_cur_monthly");
RealMatrix sd_cur_monthly("sd_cur_monthly");
RealMatrix lag1_cur_monthly("lag1_cur_monthly");
RealMatrix mean_cur_seasonal("mean_cur_seasonal");
RealMatrix sd_cur_seasonal("sd_cur_seasonal");
RealMatrix lag1_cur_seasonal("lag1_cur_seasonal");
// Holds years or blocks, whichever scale was processed last; a step at either scale has to form
// these values again before reading them.
RealVector mean_cur_annual("mean_cur_annual");
RealVector sd_cur_annual("sd_cur_annual");
RealVector lag1_cur_annual("lag1_cur_annual");
RealVector min_obs_daily("min_obs_daily");
RealVector max_obs_daily("max_obs_daily");
RealVector min_obs_monthly("min_obs_monthly");
RealVector max_obs_monthly("max_obs_monthly");
RealVector min_obs_seasonal("min_obs_seasonal");
RealVector max_obs_seasonal("max_obs_seasonal");
RealVector min_obs_annual("min_obs_annual");
RealVector max_obs_annual("max_obs_annual");
RealVector min_obs_triannual("min_obs_triannual");
RealVector max_obs_triannual("max_obs_triannual");
RealVector min_model_daily("min_model_daily");
RealVector max_model_daily("max_model_daily");
RealVector min_model_monthly("min_model_monthly");
RealVector max_model_monthly("max_model_monthly");
RealVector min_model_seasonal("min_model_seasonal");
RealVector max_model_seasonal("max_model_seasonal");
RealVector min_model_annual("min_model_annual");
RealVector max_model_annual("max_model_annual");
RealVector min_model_triannual("min_model_triannual");
RealVector max_model_triannual("max_model_triannual");
// Scratch output shared by the statistics calls of different scales; each such call in the
// correlation correction overwrites it.
RealVector min_cur("min_cur");
RealVector max_cur("max_cur");
void allocate_core_state(int nvar, int nyears) {
  // Comes before any resize, so extents outside the capacities end the run before storage is
  // shaped with them.
  check_state_extents(nvar, nyears);
  // The resizes below do not reach these plain integers, so they are cleared by hand; a repeated
  // call would otherwise keep the switch and counts of the run before.
  triannual_on = 0;
  nblocks_obs = 0;
  nblocks_period = 0;
  // Both are zero after this call, and limits of 0 and 0 would clip every value to 0, so the
  // starting limits must be written before a step clips.
  low_bound.resize({10, max_vars});
  high_bound.resize({10, max_vars});

  // With 2 variables and 50 years each of these holds 2 * 50 * 13 * 31 = 40300 values.
  for (DataArray* a : {&working_copy, &series_daily_raw, &series_daily, &series_daily_corrected})
    a->resize({nvar, nyears, max_months, max_days});
  for (Array<float, 3>* a :
       {&obs_monthly, &series_monthly_raw, &series_monthly, &series_monthly_corrected})
    a->resize({nvar, nyears, max_months});
  // The season extent is the capacity of 6, whatever number of seasons the run uses; with 4
  // seasons, slots 5 and 6 are spare.
  for (Array<float, 3>* a :
       {&obs_seasonal, &series_seasonal_raw, &series_seasonal, &series_seasonal_corrected})
    a->resize({nvar, nyears, max_seasons});
  // The three-year arrays get nyears slots although blocks are fewer: 50 years make 16 complete
  // blocks, and the slots after them are spare.
  for (RealMatrix* a :
       {&obs_annual, &obs_triannual, &series_annual_raw, &series_annual, &series_annual_corrected,
        &series_triannual_raw, &series_triannual, &series_triannual_corrected})
    a->resize({nvar, nyears});

  // From here on the extents are capacities and independent of nvar. The statistics routines clear
  // every variable slot, so tables cut to nvar would be indexed past their end.
  for (Array<float, 3>* a :
       {&mean_obs_daily, &sd_obs_daily, &lag1_obs_daily, &mean_model_daily, &sd_model_daily,
        &lag1_model_daily, &mean_cur_daily, &sd_cur_daily, &lag1_cur_daily})
    a->resize({max_vars, max_months, max_days});
  for (RealMatrix* a : {&mean_obs_monthly, &sd_obs_monthly, &lag1_obs_monthly, &mean_model_monthly,
                        &sd_model_monthly, &lag1_model_monthly, &mean_cur_monthly, &sd_cur_monthly,
                        &lag1_cur_monthly})
    a->resize({max_vars, max_months});
  for (RealMatrix* a : {&mean_obs_seasonal, &sd_obs_seasonal, &lag1_obs_seasonal,
                        &mean_model_seasonal, &sd_model_seasonal, &lag1_model_seasonal,
                        &mean_cur_seasonal, &sd_cur_seasonal, &lag1_cur_seasonal})
    a->resize({max_vars, max_seasons});
  // One value per variable and no time index: means, deviations, lag-1 values and extremes all fit
  // this shape.
  for (RealVector* a : {&mean_obs_annual,
                        &sd_obs_annual,
                        &lag1_obs_annual,
                        &mean_obs_triannual,
                        &sd_obs_triannual,
                        &lag1_obs_triannual,
                        &mean_model_annual,
                        &sd_model_annual,
                        &lag1_model_annual,
                        &mean_model_triannual,
                        &sd_model_triannual,
                        &lag1_model_triannual,
                        &mean_cur_annual,
                        &sd_cur_annual,
                        &lag1_cur_annual,
                        &min_obs_daily,
                        &max_obs_daily,
                        &min_obs_monthly,
                        &max_obs_monthly,
                        &min_obs_seasonal,
                        &max_obs_seasonal,
                        &min_obs_annual,
                        &max_obs_annual,
                        &min_obs_triannual,
                        &max_obs_triannual,
                        &min_model_daily,
                        &max_model_daily,
                        &min_model_monthly,
                        &max_model_monthly,
                        &min_model_seasonal,
                        &max_model_seasonal,
                        &min_model_annual,
                        &max_model_annual,
                        &min_model_triannual,
                        &max_model_triannual,
                        &min_cur,
                        &max_cur})
    a->resize({max_vars});

  // The largest tables: 13 * 31 * 30 * 30 = 362700 values each, because every calendar day has its
  // own matrix.
  for (Array<float, 4>* a :
       {&coef_obs_daily, &innov_obs_daily, &coef_model_daily, &innov_inv_model_daily})
    a->resize({max_months, max_days, max_vars, max_vars});
  for (Array<float, 3>* a :
       {&coef_obs_monthly, &innov_obs_monthly, &coef_model_monthly, &innov_inv_model_monthly})
    a->resize({max_months, max_vars, max_vars});
  for (Array<float, 3>* a :
       {&coef_obs_seasonal, &innov_obs_seasonal, &coef_model_seasonal, &innov_inv_model_seasonal})
    a->resize({max_seasons, max_vars, max_vars});
  // A single matrix per scale suffices here, as a year or a block has no month, day or season to
  // tell apart.
  for (RealMatrix* a : {&coef_obs_annual, &innov_obs_annual, &coef_obs_triannual,
                        &innov_obs_triannual, &coef_model_annual, &innov_inv_model_annual,
                        &coef_model_triannual, &innov_inv_model_triannual})
    a->resize({max_vars, max_vars});
}

}  // namespace askarn
