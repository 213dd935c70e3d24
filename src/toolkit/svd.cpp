#include "toolkit/svd.h"

#include <cmath>
#include <string>

#include "common/fail.h"

namespace {

// |p| with the sign of q, where q = 0 (negative zero included) counts as positive.
double sign(double p, double q) { return q >= 0.0 ? std::fabs(p) : -std::fabs(p); }

double hypotenuse(double p, double q) { return std::sqrt(p * p + q * q); }

// Rotates columns first and second of m over rows 1 to rows: (y, z) := (y c + z s, -y s + z c).
// The ranges are checked once; each column is contiguous.
void rotate_columns(DoubleMatrix& m, int rows, int first, int second, double c, double s) {
  if (rows < 1) return;
  m.check(1, 1);
  m.check(1, rows);
  double* column_y = &m(1, first);
  double* column_z = &m(1, second);
  for (int j = 0; j < rows; ++j) {
    const double y = column_y[j];
    const double z = column_z[j];
    column_y[j] = y * c + z * s;
    column_z[j] = -y * s + z * c;
  }
}

}  // namespace

void SVD(int size, int rows, int cols, const DoubleMatrix& a, DoubleVector& w, int want_u,
         DoubleMatrix& u, int want_v, DoubleMatrix& v, int& error_code, DoubleVector& work) {
  const int m = rows;
  const int n = cols;
  if (m > size || n > size) {
    fail("SVD: a matrix of " + std::to_string(m) + " by " + std::to_string(n) +
         " exceeds the leading dimension " + std::to_string(size));
  }

  error_code = 0;
  // The inner loops over rows run over contiguous columns: their ranges are checked here.
  if (m >= 1 && n >= 1) {
    u.check(1, m);
    u.check(2, n);
    if (want_v != 0) {
      v.check(1, n);
      v.check(2, n);
    }
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= m; ++i) u(i, j) = a(i, j);
  }

  // Householder reduction to bidiagonal form: w receives the diagonal, work the superdiagonal
  // (work(i) couples rows i - 1 and i; work(1) is 0).
  double g = 0.0;
  double scale = 0.0;
  double anorm = 0.0;
  for (int i = 1; i <= n; ++i) {
    const int l = i + 1;
    work(i) = scale * g;
    g = 0.0;
    double s = 0.0;
    scale = 0.0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale = scale + std::fabs(u(k, i));
      if (scale != 0.0) {
        for (int k = i; k <= m; ++k) {
          u(k, i) = u(k, i) / scale;
          s = s + u(k, i) * u(k, i);
        }
        double f = u(i, i);
        g = -sign(std::sqrt(s), f);
        const double h = f * g - s;
        u(i, i) = f - g;
        if (i != n) {
          const double* ui = &u(i, i);
          for (int j = l; j <= n; ++j) {
            double* uj = &u(i, j);
            s = 0.0;
            for (int k = 0; k <= m - i; ++k) s = s + ui[k] * uj[k];
            f = s / h;
            for (int k = 0; k <= m - i; ++k) uj[k] = uj[k] + f * ui[k];
          }
        }
        for (int k = i; k <= m; ++k) u(k, i) = scale * u(k, i);
      }
    }
    w(i) = scale * g;
    g = 0.0;
    s = 0.0;
    scale = 0.0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale = scale + std::fabs(u(i, k));
      if (scale != 0.0) {
        for (int k = l; k <= n; ++k) {
          u(i, k) = u(i, k) / scale;
          s = s + u(i, k) * u(i, k);
        }
        const double f = u(i, l);
        g = -sign(std::sqrt(s), f);
        const double h = f * g - s;
        u(i, l) = f - g;
        // work(l..n) holds the scaled reflector until iteration l stores its superdiagonal.
        for (int k = l; k <= n; ++k) work(k) = u(i, k) / h;
        if (i != m) {
          for (int j = l; j <= m; ++j) {
            s = 0.0;
            for (int k = l; k <= n; ++k) s = s + u(j, k) * u(i, k);
            for (int k = l; k <= n; ++k) u(j, k) = u(j, k) + s * work(k);
          }
        }
        for (int k = l; k <= n; ++k) u(i, k) = scale * u(i, k);
      }
    }
    const double row_norm = std::fabs(w(i)) + std::fabs(work(i));
    if (row_norm > anorm) anorm = row_norm;
  }

  // Right-hand transformations. Row i's superdiagonal is work(i + 1); row n has none, and is taken
  // as 0 rather than read beyond the n elements of work.
  if (want_v != 0) {
    for (int i = n; i >= 1; --i) {
      const int l = i + 1;
      const double gi = i < n ? work(i + 1) : 0.0;
      if (gi != 0.0) {
        for (int j = l; j <= n; ++j) v(j, i) = (u(i, j) / u(i, l)) / gi;
        const double* vi = &v(i, i);
        for (int j = l; j <= n; ++j) {
          double* vj = &v(i, j);
          double s = 0.0;
          for (int k = l; k <= n; ++k) s = s + u(i, k) * vj[k - i];
          for (int k = l - i; k <= n - i; ++k) vj[k] = vj[k] + s * vi[k];
        }
      }
      for (int j = l; j <= n; ++j) {
        v(i, j) = 0.0;
        v(j, i) = 0.0;
      }
      v(i, i) = 1.0;
    }
  }

  // Left-hand transformations.
  if (want_u != 0) {
    const int mn = m < n ? m : n;
    for (int i = mn; i >= 1; --i) {
      const int l = i + 1;
      const double gi = w(i);
      for (int j = l; j <= n; ++j) u(i, j) = 0.0;
      if (gi != 0.0) {
        if (i != mn) {
          const double* ui = &u(i, i);
          for (int j = l; j <= n; ++j) {
            double* uj = &u(i, j);
            double s = 0.0;
            for (int k = 1; k <= m - i; ++k) s = s + ui[k] * uj[k];
            const double f = (s / u(i, i)) / gi;
            for (int k = 0; k <= m - i; ++k) uj[k] = uj[k] + f * ui[k];
          }
        }
        for (int j = i; j <= m; ++j) u(j, i) = u(j, i) / gi;
      } else {
        for (int j = i; j <= m; ++j) u(j, i) = 0.0;
      }
      u(i, i) = u(i, i) + 1.0;
    }
  }

  // Diagonalisation of the bidiagonal form by QR sweeps with shifts, against the absolute
  // tolerance eps.
  const double eps = 1.0E-10 * anorm;
  for (int k = n; k >= 1; --k) {
    int iterations = 0;
    for (;;) {
      // Splitting: find the largest l with a negligible work(l) or w(l - 1). The search stops at
      // l = 1, whose work(1) is 0, without looking at a w(0) (a non-finite eps fails every test).
      int l = k;
      bool cancel = false;
      for (; l > 1; --l) {
        if (std::fabs(work(l)) <= eps) break;
        if (std::fabs(w(l - 1)) <= eps) {
          cancel = true;
          break;
        }
      }
      if (cancel) {
        // w(l - 1) is negligible: cancel work(l) by rotations against row l - 1.
        double c = 0.0;
        double s = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = s * work(i);
          work(i) = c * work(i);
          if (std::fabs(f) <= eps) break;
          const double gw = w(i);
          const double h = hypotenuse(f, gw);
          w(i) = h;
          c = gw / h;
          s = -f / h;
          if (want_u != 0) rotate_columns(u, m, l - 1, i, c, s);
        }
      }

      double z = w(k);
      if (l == k) {
        // Converged: make the singular value non-negative.
        if (z < 0.0) {
          w(k) = -z;
          if (want_v != 0) {
            for (int j = 1; j <= n; ++j) v(j, k) = -v(j, k);
          }
        }
        break;
      }

      if (iterations == 30) {
        error_code = k;
        return;
      }
      ++iterations;

      // Shift from the bottom 2 by 2 minor.
      double x = w(l);
      double y = w(k - 1);
      double gs = work(k - 1);
      double h = work(k);
      double f = ((y - z) * (y + z) + (gs - h) * (gs + h)) / (2.0 * h * y);
      gs = hypotenuse(f, 1.0);
      f = ((x - z) * (x + z) + h * (y / (f + sign(gs, f)) - h)) / x;

      // Next QR transformation.
      double c = 1.0;
      double s = 1.0;
      for (int i = l + 1; i <= k; ++i) {
        gs = work(i);
        y = w(i);
        h = s * gs;
        gs = c * gs;
        z = hypotenuse(f, h);
        work(i - 1) = z;
        c = f / z;
        s = h / z;
        f = x * c + gs * s;
        gs = -x * s + gs * c;
        h = y * s;
        y = y * c;
        if (want_v != 0) rotate_columns(v, n, i - 1, i, c, s);
        z = hypotenuse(f, h);
        w(i - 1) = z;
        // The rotation is arbitrary when z is 0; the previous one is kept.
        if (z != 0.0) {
          c = f / z;
          s = h / z;
        }
        f = c * gs + s * y;
        x = -s * gs + c * y;
        if (want_u != 0) rotate_columns(u, m, i - 1, i, c, s);
      }
      work(l) = 0.0;
      work(k) = f;
      w(k) = x;
    }
  }
}
