#include "report/cross_correlations.h"

void daily_cross_correlations(const StatsCall& /*call*/) {}
void monthly_cross_correlations(const StatsCall& /*call*/) {}
void seasonal_cross_correlations(const StatsCall& /*call*/) {}
void annual_cross_correlations(const StatsCall& /*call*/) {}
