#include "report/coarse_moments.h"

void monthly_moments(const StatsCall& /*call*/) {}
void seasonal_moments(const StatsCall& /*call*/) {}
void annual_moments(const StatsCall& /*call*/) {}
