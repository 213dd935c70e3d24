#pragma once
#include "common/array.h"

// No stage of a run calls this unit; it is kept and tested as a routine its library offers.
// The lag-1 models take their factor B from SQROOT.

// Replaces the leading n by n part of a (declared size by size, one column after another) by a
// factor b with a = b b', built column by column with the Cholesky formula over every row, the
// rows above the diagonal included; a column whose pivot is not positive is 0. Every other
// element of a is left alone. n above size ends the run; n below 1 changes nothing.
void BBT(RealMatrix& a, int n, int size);
