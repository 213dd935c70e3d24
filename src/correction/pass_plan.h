#pragma once
#include "common/array.h"
#include "correction/core_settings.h"

// The gate and the pass plan of a correction core, read off nesting_table (time scale,
// correction type).

// Where a step of a correction pass stands: the pass (1 the bounds pass), the period (1
// calibration, model_cal; 2 validation, model_val; also the period's data-set number), the
// number of years and base year of the period's model data, and whether the pass is the extra
// pass. The pass driver makes one per period of each pass and hands it to every step.
struct PassPosition {
  int pass;
  int period;
  int nyears;
  int base_year;
  bool extra_pass;
};

// The 25 switches of nesting_table (n_time_scales by n_correction_types) added as a real sum.
float nesting_switch_sum(const IntMatrix& nesting_table);

// Whether that sum is 0: the core then returns at once without touching anything.
bool nesting_switches_sum_to_zero(const IntMatrix& nesting_table);

// cross_switch_sum := nesting_table(t, lag0_cross) + nesting_table(t, lag1_cross) over the five
// scales (a -1 counts as -1); pass_count := n_iterations + 1, or n_iterations + 2 (the extra
// pass) when cross_switch_sum is above 0.
void plan_passes(const IntMatrix& nesting_table, int n_iterations, int& cross_switch_sum,
                 int& pass_count);

// Whether pass is the extra pass (the last one while cross_switch_sum is above 0), in which every
// correlation correction is skipped.
bool is_extra_pass(int pass, int pass_count, int cross_switch_sum);

// Whether one of the correlation switches (types 3 to 5) of time scale t is non-zero.
bool correlation_switched(const IntMatrix& nesting_table, int t);

// 1 when one of nesting_table(triannual, 1..5) is above 0, else 0 (a -1 does not count).
int triannual_switched_on(const IntMatrix& nesting_table);

// The pass and period loops of a core: for pass = 1 to pass_count of the plan, period 1 then 2,
// run_period(position) with the period's years and base year (model_cal's for period 1,
// model_val's for period 2) and whether the pass is the extra pass.
template <typename RunPeriod>
void run_passes(const CoreSettings& settings, const RunPeriod& run_period) {
  int cross_switch_sum = 0;
  int pass_count = 0;
  plan_passes(settings.nesting_table, settings.n_iterations, cross_switch_sum, pass_count);
  for (int pass = 1; pass <= pass_count; ++pass) {
    for (int period = 1; period <= 2; ++period) {
      const bool calibration = period == 1;
      run_period(PassPosition{
          pass, period, calibration ? settings.nyears_model_cal : settings.nyears_model_val,
          calibration ? settings.base_year_model_cal : settings.base_year_model_val,
          is_extra_pass(pass, pass_count, cross_switch_sum)});
    }
  }
}
