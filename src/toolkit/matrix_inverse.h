#pragma once
#include "common/array.h"

// Both routines replace the leading n by n part of a (declared size by size) and leave every other
// element alone. They work through the singular value decomposition; singular values at or below
// 1.0E-5 are left out. n above size ends the run.

// a := V diag(1 / w) U', the inverse (pseudo-inverse below the cut-off). For n = 1, a non-zero
// a(1, 1) becomes its reciprocal and 0 stays 0.
void SOLVE(RealMatrix& a, int n, int size);

// a := V diag(sqrt(w)) U', the matrix square root; a symmetric a gets sign(lambda) sqrt(|lambda|)
// per eigenvalue. For n = 1, a(1, 1) becomes sign(a) sqrt(|a|) and 0 stays 0.
void SQROOT(RealMatrix& a, int n, int size);
