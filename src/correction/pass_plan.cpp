/*
 * Reads the nesting table to decide whether a core has anything to do, how many passes it makes
 * and whether a pass is the extra one. is_extra_pass depends on the two values that plan_passes
 * sets, so the plan comes first.
 */
#include "correction/pass_plan.h"

#include "common/codes.h"
#include "common/dimension.h"

float nesting_switch_sum(const IntMatrix& nesting_table) {
  // Switches are small integers, so the real sum is exact in any order.
  float sum = 0.0f;
  for (int k = 1; k <= n_correction_types; ++k) {
    for (int t = 1; t <= n_time_scales; ++t) sum = (float)((double)sum + nesting_table(t, k));
  }
  return sum;
}

bool nesting_switches_sum_to_zero(const IntMatrix& nesting_table) {
  // Opposite switches cancel: a table holding just a 1 and a -1 gives true here.
  return nesting_switch_sum(nesting_table) == 0.0f;
}

void plan_passes(const IntMatrix& nesting_table, int n_iterations, int& cross_switch_sum,
                 int& pass_count) {
  cross_switch_sum = 0;
  for (int t = 1; t <= n_time_scales; ++t) {
    cross_switch_sum +=
        nesting_table(t, CorrectionType::lag0_cross) + nesting_table(t, CorrectionType::lag1_cross);
  }
  // With 3 iterations, a sum of 2 gives 5 passes and a sum of 0 gives 4.
  pass_count = cross_switch_sum > 0 ? n_iterations + 2 : n_iterations + 1;
}

bool is_extra_pass(int pass, int pass_count, int cross_switch_sum) {
  return pass == pass_count && cross_switch_sum > 0;
}

bool correlation_switched(const IntMatrix& nesting_table, int t) {
  // Tested against 0, not above 0, so a -1 turns the corrections on as well.
  return nesting_table(t, CorrectionType::lag1_auto) != 0 ||
         nesting_table(t, CorrectionType::lag0_cross) != 0 ||
         nesting_table(t, CorrectionType::lag1_cross) != 0;
}

int triannual_switched_on(const IntMatrix& nesting_table) {
  for (int k = 1; k <= n_correction_types; ++k) {
    if (nesting_table(TimeScale::triannual, k) > 0) return 1;
  }
  return 0;
}
