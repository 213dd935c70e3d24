#pragma once
#include "common/array.h"
#include "common/dimension.h"

// The work series, max_series values each. A user fills work_x(1..n) and work_y(1..n) before it
// calls AVSDCOR; work_z holds a whole series from which lagged pairs are copied. Nothing in them
// survives from one user's call to the next.
extern RealVector work_x;
extern RealVector work_y;
extern RealVector work_z;
