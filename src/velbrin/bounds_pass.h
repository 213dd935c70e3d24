#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace velbrin {

// The bounds pass (pass 1) of one period: maps the series of the finest time scale onto the
// observed mean and SD and sets rows `period` of bound_low and bound_high from the mapped values
// widened by three observed SDs, then keeps them within lower_limit and upper_limit.
//
// Daily data (data_kind 0): reads working_copy and cal_stats_day (formed by the pass driver in
// period 1) and writes the standardised series into working_day. A calendar day whose
// calibration SD is 0 is shifted onto the observed mean without rescaling. Missing days (at or
// below missing_value in the working copy) are standardised but do not move the bounds.
// Monthly data: reads aggregate_month (formed by the caller), in period 1 first fills
// cal_stats_month with AVSDS, and writes the standardised series into working_month; every
// month moves the bounds. Nothing is written back into the model data.
void bounds_pass(const CoreSettings& settings, const PassPosition& at);

}  // namespace velbrin
