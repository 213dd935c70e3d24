#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace askarn {

// Combination and write-back, the last step of every correction pass, for the period in hand:
// every value W of `model` (model_cal in period 1, model_val in period 2) within the period's
// calendar that lies above missing_value is multiplied by its combination factor, the product of
// the triannual, annual, seasonal, monthly and daily correction ratios (corrected over uncorrected
// series, each 1 where the uncorrected value is 0 or either is missing; the triannual one only when
// triannual_on and the period has a complete block, the daily one only for daily data); a threshold
// variable then follows the threshold rule, and the result is clamped to high_bound, then
// low_bound, of the period. A value at or below missing_value is written back as missing_value.
void combine_and_write_back(const CoreSettings& settings, const PassPosition& at);

}  // namespace askarn
