#!/usr/bin/python3
"""Writes the reference fixtures of the lag-1 model tests (src/toolkit/testdata/lag1_*.txt).

The expected matrices are computed in double precision with numpy from inputs that are exact
single-precision values, following the cell fit step by step: switch tests, the 1.0E-5 floors,
the pseudo-inverse and square root through the singular value decomposition with singular values
at or below 1.0E-5 dropped, and the inverse (B'B)^-1 B'. The C++ tests compare with a tolerance
that covers the single-precision rounding of the routines.

Run from the repository root: /usr/bin/python3 tools/make_lag1_fixtures.py
"""
import itertools
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "src", "toolkit", "testdata")
FLOOR = float(np.float32(1.0e-5))
CUT = 1.0e-5


def f32(values):
    return np.array(values, dtype=np.float32).astype(np.float64)


def floor(m):
    m = m.copy()
    m[np.abs(m) <= FLOOR] = FLOOR
    return m


def solve(m):
    if m.shape[0] == 1:
        return np.array([[1.0 / m[0, 0]]]) if m[0, 0] != 0 else m.copy()
    u, w, vt = np.linalg.svd(m)
    v = vt.T
    keep = w > CUT
    return (v[:, keep] / w[keep]) @ u[:, keep].T


def sqroot(m):
    if m.shape[0] == 1:
        x = m[0, 0]
        return np.array([[np.sign(x) * np.sqrt(abs(x))]])
    u, w, vt = np.linalg.svd(m)
    v = vt.T
    keep = w > CUT
    return (v[:, keep] * np.sqrt(w[keep])) @ u[:, keep].T


def cell_fit(m0, m1, m0p, periodic, c3, c4, c5, inversion):
    n = m0.shape[0]
    a = np.zeros((n, n))
    b = np.eye(n)
    d1 = np.diag(m1)
    allow6 = True
    if c3 == 1 and c4 == 0:
        a = np.diag(d1)
        b = np.diag(1.0 - d1 * d1)
    if c3 == 0 and c4 == 1:
        b = m0.copy()
    if c3 == 1 and c4 == 1:
        a = np.diag(d1)
        if periodic:
            b = m0 - np.outer(d1, d1) * m0p
        else:
            b = (1.0 - np.outer(d1, d1)) * m0
    if c3 == 1 and c4 == -1:
        a = np.diag(d1)
        b = m0.copy()
        allow6 = False
    if c3 == 0 and c4 == -1:
        b = m0.copy()
        allow6 = False
    if allow6 and c5 == 1:
        t = solve(floor(m0p if periodic else m0))
        a = m1 @ t
        b = m0 - a @ m1.T
    b = sqroot(floor(b))
    if inversion == 2:
        w = b.T
        t = solve(floor(w @ b))
        b = t @ w
    return a, b


def corr(x, y):
    dx = x - x.mean()
    dy = y - y.mean()
    return float((dx * dy).sum() / np.sqrt((dx * dx).sum() * (dy * dy).sum()))


def numbers(m):
    return " ".join("%.17g" % v for v in np.ravel(m))


def inputs(m):
    return " ".join("%.9g" % v for v in np.ravel(m))


SWITCHES = list(itertools.product((0, 1), (-1, 0, 1), (0, 1)))


def cell_fit_fixture():
    # Non-symmetric lag-1 and lag-0 matrices, so that a transposed index shows in every form.
    sets = [
        (f32([[1.0, 0.42, -0.31], [0.38, 1.0, 0.27], [-0.29, 0.22, 1.0]]),
         f32([[0.61, 0.18, -0.07], [0.33, 0.47, 0.12], [-0.21, 0.09, 0.55]]),
         f32([[1.0, 0.35, -0.12], [0.31, 1.0, 0.41], [-0.15, 0.37, 1.0]])),
        # Entries at or near the floor: -3.0E-6 and 1.0E-5 become +1.0E-5 where floored.
        (f32([[1.0, -3.0e-6, 0.25], [0.2, 1.0, 1.0e-5], [0.3, -0.1, 1.0]]),
         f32([[0.5, 0.1, 0.0], [-0.2, 0.4, 0.15], [0.05, 0.3, 0.6]]),
         f32([[1.0, 0.2, -2.0e-6], [0.1, 1.0, 0.3], [0.0, 0.25, 1.0]])),
    ]
    lines = ["# cell fit: inputs per set (row-major), then per case the expected A and B (row-major)",
             "nvar 3"]
    for k, (m0, m1, m0p) in enumerate(sets, 1):
        lines += ["set %d" % k, "m0 " + inputs(m0), "m1 " + inputs(m1), "m0p " + inputs(m0p)]
    for k, (m0, m1, m0p) in enumerate(sets, 1):
        for (c3, c4, c5), periodic, inversion in itertools.product(SWITCHES, (0, 1), (0, 2)):
            a, b = cell_fit(m0, m1, m0p, periodic, c3, c4, c5, inversion)
            lines += ["case %d %d %d %d %d %d" % (k, c3, c4, c5, periodic, inversion),
                      "a " + numbers(a), "b " + numbers(b)]
    return lines


def year_fixture():
    rng = np.random.default_rng(20261221)
    nvar, nyears = 3, 9
    x = f32(rng.normal(size=(nvar, nyears)) + np.array([[0.0], [2.0], [-1.0]]))
    x[1] = f32(0.6 * x[0] + 0.4 * x[1])  # some lag-0 cross-correlation
    x[2, 1:] = f32(0.5 * x[2, 1:] + 0.5 * x[0, :-1])  # variable 3 follows variable 1 a year later
    m0 = np.array([[min(corr(x[i], x[j]), 1.0) for j in range(nvar)] for i in range(nvar)])
    m1 = np.array([[min(corr(x[i, 1:], x[j, :-1]), 1.0) for j in range(nvar)]
                   for i in range(nvar)])
    lines = ["# annual series (variable, year), then per case the expected A and B (row-major)",
             "nvar %d nyears %d" % (nvar, nyears)]
    for i in range(nvar):
        lines.append("series %d %s" % (i + 1, inputs(x[i])))
    for (c3, c4, c5), inversion in itertools.product(SWITCHES, (0, 2)):
        a, b = cell_fit(m0, m1, m0, False, c3, c4, c5, inversion)
        lines += ["case %d %d %d %d" % (c3, c4, c5, inversion), "a " + numbers(a),
                  "b " + numbers(b)]
    return lines


def season_fixture():
    rng = np.random.default_rng(1341)
    nvar, nyears, count = 2, 7, 4
    x = f32(rng.normal(size=(nvar, nyears, count)))
    # Period 1 follows the last period of the year before, so the link across the year end shows.
    x[:, 1:, 0] = f32(0.3 * x[:, 1:, 0] + 0.7 * x[::-1, :-1, count - 1])
    lines = ["# seasonal aggregates (variable, period, years), then per case and period the",
             "# expected A and B (row-major)",
             "nvar %d nyears %d count %d" % (nvar, nyears, count)]
    for i in range(nvar):
        for s in range(count):
            lines.append("agg %d %d %s" % (i + 1, s + 1, inputs(x[i, :, s])))
    cells = []
    for s in range(count):
        if s == 0:
            cur = x[:, 1:, 0]
            prev = x[:, :-1, count - 1]
        else:
            cur = x[:, :, s]
            prev = x[:, :, s - 1]
        m0 = np.array([[corr(x[i, :, s], x[j, :, s]) for j in range(nvar)] for i in range(nvar)])
        m0p = np.array([[corr(prev[i], prev[j]) for j in range(nvar)] for i in range(nvar)])
        m1 = np.array([[corr(cur[i], prev[j]) for j in range(nvar)] for i in range(nvar)])
        cells.append((m0, m1, m0p))
    for (c3, c4, c5), inversion in itertools.product(SWITCHES, (0, 2)):
        lines.append("case %d %d %d %d" % (c3, c4, c5, inversion))
        for s, (m0, m1, m0p) in enumerate(cells, 1):
            a, b = cell_fit(m0, m1, m0p, True, c3, c4, c5, inversion)
            lines += ["a %d %s" % (s, numbers(a)), "b %d %s" % (s, numbers(b))]
    return lines


def main():
    for name, lines in (("lag1_cell_fit.txt", cell_fit_fixture()),
                        ("lag1_year.txt", year_fixture()),
                        ("lag1_season.txt", season_fixture())):
        with open(os.path.join(OUT, name), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
