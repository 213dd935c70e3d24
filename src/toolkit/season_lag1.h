#pragma once
#include "common/array.h"

// Periodic lag-1 model of monthly (count months_per_year, time_scale 2, extent 13) or seasonal
// (count nseasons, time_scale 3, extent 6) aggregates, indexed (variable, year index, period)
// with max_vars by max_years by extent extent. One model per period s, from the values of every
// year: M0 is the lag-0 matrix of s, M1 pairs s with the period before it in time (for s = 1 the
// last period of the previous year), M0P is the lag-0 matrix of that previous period over the
// same years. A pair with a missing aggregate is left out of its sample; no correlation is
// capped.
// coefficient and innovation, indexed (period, i, j) with extent by max_vars by max_vars extent,
// are cleared and receive A and B (or B's inverse when inversion_mode is InversionMode::inverted)
// of periods 1 to count, with the switches of row time_scale of nesting_table. count above extent
// ends the run. With a single year, the empty samples of period 1 give M0P = identity and M1 = 0.
void C_G_CORL_SEASON(const Array<float, 3>& aggregates, int nvar, int nyears,
                     Array<float, 3>& coefficient, Array<float, 3>& innovation, int inversion_mode,
                     const IntMatrix& nesting_table, int count, int time_scale, int extent);
