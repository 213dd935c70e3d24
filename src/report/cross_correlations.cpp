#include "report/cross_correlations.h"

void cross_correlations(const StatsCall& /*call*/, int /*time_scale*/) {}
