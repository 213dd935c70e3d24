/*
 * Hands the five series pairs, the block count and the bounds to the shared combine_period; all
 * must already belong to this period.
 */
#include "velbrin/combination.h"

#include "correction/combination.h"
#include "velbrin/core_state.h"

namespace velbrin {

void combine_and_write_back(const CoreSettings& s, const PassPosition& at) {
  combine_period(s, at,
                 {day_series(), month_series(), season_series(), year_series(), triannual_series()},
                 triannual_on, n_blocks_model, bound_low, bound_high);
}

}  // namespace velbrin
