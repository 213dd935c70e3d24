#include "report/stats.h"

// The statistics report is not built yet: both routines leave every file and array as it is.

void STATS(const DataArray& /*obs*/, const DataArray& /*model*/, int /*nvar*/,
           int /*base_year_obs*/, int /*nyears_obs*/, int /*base_year_model*/, int /*nyears_model*/,
           float /*missing_value*/, const std::string& /*stats_file*/, int /*nseasons*/,
           int /*data_kind*/, const IntVector& /*months_in_season*/,
           const IntMatrix& /*season_months*/, int /*months_per_year*/,
           const IntVector& /*calendar_switch*/, const IntMatrix& /*month_length_table*/,
           const IntVector& /*aggregation_switch*/, int /*period*/, const RealVector& /*threshold*/,
           const IntVector& /*threshold_switch*/) {}

void SCALE_STAT(const std::string& /*stats_file*/, int /*nvar*/, int /*stats_file_number*/,
                int /*var_extent*/, int /*data_kind*/) {}
