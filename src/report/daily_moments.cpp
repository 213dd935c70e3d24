#include "report/daily_moments.h"

void daily_moments(const StatsCall& /*call*/) {}
