#pragma once
#include "common/array.h"

// Products over the leading n by n part of matrices whose declared extent is size by size (the
// callers pass size = max_vars). Each sum runs in ascending order and is rounded to single
// precision after every term. The output must not share storage with an input: it is cleared
// before any input element is read. n above size ends the run; n below 1 gives all zeros.

// c := a b over rows and columns 1 to n; every other element of c up to size is 0.
void MATMAT(const RealMatrix& a, const RealMatrix& b, RealMatrix& c, int n, int size);

// y := a x over elements 1 to n; y(n + 1) to y(size) are 0.
void MATMUL(const RealMatrix& a, const RealVector& x, RealVector& y, int n, int size);

// For tests: with plain true the products use plain loops even where 256-bit vectors are
// available, so that both forms can be checked; the results are the same either way.
void use_plain_matrix_products(bool plain);
