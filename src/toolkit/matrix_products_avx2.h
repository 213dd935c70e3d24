#pragma once

// MATMUL and MATMAT's loops in 256-bit vector lanes, called only where cpu_has_avx2(): the same
// IEEE operations on every element as the plain loops, so the results are identical. They work on
// contiguous column-major storage of leading dimension ld whose ranges the caller has checked.

// y(0..n-1) += a(0..n-1, j) x(j) for j = 0..n-1 in ascending j, each term's product in double and
// the sum rounded to single precision after it.
void wide_matrix_vector(const float* a, int ld, const float* x, float* y, int n);

// c(., j) += a(., k) b(k, j) for k = 0..n-1 in ascending k, for every column j = 0..n-1.
void wide_matrix_matrix(const float* a, const float* b, float* c, int ld, int n);
