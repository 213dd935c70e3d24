#include "toolkit/matrix_inverse.h"

#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "common/fail.h"
#include "toolkit/svd.h"

namespace {

// Singular values at or below this absolute cut-off are left out of inverse and square root.
constexpr double cutoff = 1.0E-5;

enum class Combination { inverse, square_root };

// Working storage of one call, created on entry with extents taken from size.
struct Workspace {
  explicit Workspace(int size)
      : copy("matrix copy", {size, size}),
        u("left singular vectors", {size, size}),
        w("singular values", {size}),
        v("right singular vectors", {size, size}),
        scratch("decomposition scratch", {size}) {}
  DoubleMatrix copy;
  DoubleMatrix u;
  DoubleVector w;
  DoubleMatrix v;
  DoubleVector scratch;
};

// Checks the order and creates the working storage of one call (for every n, 1 included).
std::unique_ptr<Workspace> enter(const char* routine, int n, int size) {
  if (n > size) {
    fail(std::string(routine) + ": order " + std::to_string(n) + " exceeds the matrix size " +
         std::to_string(size));
  }
  try {
    return std::make_unique<Workspace>(size);
  } catch (const std::bad_alloc&) {
    fail(std::string(routine) + ": cannot create the working arrays of size " +
         std::to_string(size));
  } catch (const std::length_error&) {
    fail(std::string(routine) + ": cannot create the working arrays of size " +
         std::to_string(size));
  }
}

// Replaces the leading n by n part of a (n >= 2) by V f(w) U' over the singular values above the
// cut-off, f(w) = 1 / w or sqrt(w).
void combine_from_decomposition(Workspace& workspace, RealMatrix& a, int n, int size,
                                Combination combination) {
  DoubleMatrix& copy = workspace.copy;
  DoubleMatrix& u = workspace.u;
  DoubleVector& w = workspace.w;
  DoubleMatrix& v = workspace.v;

  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) copy(i, j) = (double)a(i, j);
  }
  // The error code is not examined: a decomposition that stopped early is combined as it stands.
  int error_code = 0;
  SVD(size, n, n, copy, w, 1, u, 1, v, error_code, workspace.scratch);

  // Element (i, j) sums its terms in ascending k in the double-precision copy; with k outermost
  // every element keeps that order while the elements run side by side.
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) copy(i, j) = 0.0;
  }
  // The inner loops run over contiguous columns whose ranges are checked here.
  copy.check(1, n);
  v.check(1, n);
  for (int k = 1; k <= n; ++k) {
    const double wk = w(k);
    if (!(wk > cutoff)) continue;
    const double* vk = &v(1, k);
    if (combination == Combination::inverse) {
      for (int j = 1; j <= n; ++j) {
        const double ujk = u(j, k);
        double* cj = &copy(1, j);
        for (int i = 0; i < n; ++i) cj[i] = cj[i] + vk[i] * ujk / wk;
      }
    } else {
      const double root = std::sqrt(wk);
      for (int j = 1; j <= n; ++j) {
        const double ujk = u(j, k);
        double* cj = &copy(1, j);
        for (int i = 0; i < n; ++i) cj[i] = cj[i] + ujk * vk[i] * root;
      }
    }
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) a(i, j) = (float)copy(i, j);
  }
}

}  // namespace

void SOLVE(RealMatrix& a, int n, int size) {
  const std::unique_ptr<Workspace> workspace = enter("SOLVE", n, size);
  if (n == 1) {
    if (a(1, 1) != 0.0f) a(1, 1) = (float)(1.0 / (double)a(1, 1));
    return;
  }
  combine_from_decomposition(*workspace, a, n, size, Combination::inverse);
}

void SQROOT(RealMatrix& a, int n, int size) {
  const std::unique_ptr<Workspace> workspace = enter("SQROOT", n, size);
  if (n == 1) {
    // A negative value gets minus the root of its magnitude, as the decomposition path gives a
    // negative eigenvalue for larger n.
    const double value = (double)a(1, 1);
    if (value > 0.0) {
      a(1, 1) = (float)std::sqrt(value);
    } else if (value < 0.0) {
      a(1, 1) = (float)-std::sqrt(-value);
    }
    return;
  }
  combine_from_decomposition(*workspace, a, n, size, Combination::square_root);
}
