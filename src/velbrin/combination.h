#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace velbrin {

// Combination and write-back, the last step of every correction pass, for one period: each value
// x of the period's model array (model_cal for period 1, model_val for period 2) above
// missing_value is multiplied by its combination factor, the product of the correction ratios
// (working over reference series) of the triannual, annual, seasonal, monthly and daily scales,
// each 1 where its reference is 0 or either series is missing; the triannual ratio counts only when
// triannual_on is 1 and the period has a complete block. A threshold variable then follows the
// threshold rule (threshold_factor), and the result is clamped to bound_high, then to bound_low, of
// the period. A value at or below missing_value is written back as missing_value.
void combine_and_write_back(const CoreSettings& settings, const PassPosition& at);

}  // namespace velbrin
