#include "report/empirical_distributions.h"

void RANK(RealVector& /*x*/, int /*n*/, int /*size*/) {}
void clear_daily_samples() {}
void store_daily_sample(Side /*side*/, int /*v*/, int /*n*/) {}
void pdf_samples(const StatsCall& /*call*/, int /*time_scale*/) {}
