#pragma once
#include "common/array.h"

// The lag-1 model x(t) = A x(t-1) + B e(t) on standardised values, fitted per cell from the lag-0
// correlation matrix M0 and the lag-1 correlation matrix M1 of the cell (M1(i, j): variable i at
// t against variable j at t - 1). Every matrix is max_vars by max_vars; the leading nvar by nvar
// part is used.

// The cell fit shared by the three fitters: turns M0 and M1 into A and B under the switches
// c3 (lag-1 autocorrelation), c4 (lag-0 cross-correlation, 1, 0 or -1) and c5 (lag-1
// cross-correlation) of one nesting_table row. With periodic true (monthly and seasonal models)
// m0p, the lag-0 matrix of the period before, enters the c3 = c4 = 1 form of B and is the matrix
// inverted for c5 = 1; otherwise m0p is not read. innovation receives B, or the inverse
// (B'B)^-1 B' when inversion_mode is InversionMode::inverted. Both outputs are cleared outside the
// leading nvar part. m0, m1 and m0p are only read.
void fit_lag1_cell(int nvar, const RealMatrix& m0, const RealMatrix& m1, const RealMatrix& m0p,
                   bool periodic, int c3, int c4, int c5, int inversion_mode,
                   RealMatrix& coefficient, RealMatrix& innovation);

// Lag-1 model of an annual (time_scale 4) or three-year (time_scale 5) series, indexed (variable,
// time step) with max_vars by max_years extent, over time steps 1 to nyears. Correlations above
// 1.0 are lowered to 1.0; a pair with a missing aggregate is left out. coefficient and
// innovation (max_vars by max_vars) are cleared, then receive A and B (or B's inverse when
// inversion_mode is InversionMode::inverted), with the switches of row time_scale of nesting_table.
// A series too short for a correlation takes 1 on the diagonal and 0 elsewhere for it at lag 0, and
// 0 at lag 1.
void C_G_CORL_YEAR(const RealMatrix& series, int nvar, int nyears, RealMatrix& coefficient,
                   RealMatrix& innovation, int inversion_mode, const IntMatrix& nesting_table,
                   int time_scale);
