#pragma once
#include "common/array.h"

// Singular value decomposition a = U diag(w) V' of the rows by cols matrix a, in double precision
// (Golub-Reinsch with an absolute convergence tolerance). a, u and v have leading dimension size;
// w and work hold at least cols elements. a is left unchanged. w receives the singular values,
// non-negative and unsorted; u receives U (rows by cols) when want_u is non-zero, otherwise it is
// scratch; v receives V (cols by cols) when want_v is non-zero and is not touched otherwise.
// error_code is 0, or the index k of a singular value that did not converge in 30 sweeps (the
// routine then returns at once). work is scratch.
void SVD(int size, int rows, int cols, const DoubleMatrix& a, DoubleVector& w, int want_u,
         DoubleMatrix& u, int want_v, DoubleMatrix& v, int& error_code, DoubleVector& work);
