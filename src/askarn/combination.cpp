/*
 * Hands the shared combine_period the five ratio series, finest scale first, with the Askarn
 * bounds; the arithmetic happens there.
 */
#include "askarn/combination.h"

#include "askarn/core_state.h"
#include "correction/combination.h"

namespace askarn {

void combine_and_write_back(const CoreSettings& s, const PassPosition& at) {
  combine_period(
      s, at,
      {daily_series(), monthly_series(), seasonal_series(), annual_series(), triannual_series()},
      triannual_on, nblocks_period, low_bound, high_bound);
}

}  // namespace askarn
