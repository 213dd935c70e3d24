#!/usr/bin/python3
"""Writes the reference data of the matrix tests (src/toolkit/testdata/matrix_fixtures.txt).

Each case holds a single-precision input matrix and what an independent double-precision
library gives for it: the sorted singular values, and the inverse, the pseudo-inverse with an
absolute singular-value cut-off of 1.0E-5, or the symmetric square root. Run once; the output is
committed and the tests read it.
"""
import sys

import numpy as np

CUTOFF = 1.0e-5
rng = np.random.default_rng(20261221)
out = []


def emit_matrix(label, m):
    out.append("matrix %s" % label)
    for row in m:
        out.append(" ".join("%.17g" % v for v in row))


def emit_input(m):
    out.append("matrix a")
    for row in m:
        out.append(" ".join("%.9g" % v for v in row))


def emit_vector(label, v):
    out.append("vector %s" % label)
    out.append(" ".join("%.17g" % x for x in v))


def case(kind, name, a32):
    rows, cols = a32.shape
    out.append("case %s %s %d %d" % (kind, name, rows, cols))
    emit_input(a32)
    a = a32.astype(np.float64)
    emit_vector("singular_values", np.linalg.svd(a, compute_uv=False))
    if kind == "general":
        emit_matrix("inverse", np.linalg.inv(a))
    elif kind == "singular":
        u, s, vt = np.linalg.svd(a)
        keep = s > CUTOFF
        pinv = (vt[keep].T / s[keep]) @ u[:, keep].T
        out.append("rank %d" % int(keep.sum()))
        emit_matrix("pseudo_inverse", pinv)
    elif kind == "spd":
        lam, q = np.linalg.eigh(a)
        emit_matrix("square_root", (q * np.sqrt(lam)) @ q.T)
    out.append("end")


def general(n):
    # Non-symmetric and well conditioned: random entries plus a dominant diagonal.
    a = rng.uniform(-1.0, 1.0, (n, n)) + np.diag(rng.uniform(1.0, 2.0, n) * np.sqrt(n))
    return a.astype(np.float32)


def spd(n):
    b = rng.uniform(-1.0, 1.0, (n, n))
    return (b @ b.T / n + 0.5 * np.eye(n)).astype(np.float32)


def correlation_like(n):
    # A correlation matrix of strongly related series, as the lag-1 fits pass to the routines.
    x = rng.standard_normal((200, n)) + 2.0 * rng.standard_normal((200, 1))
    c = np.corrcoef(x, rowvar=False)
    return c.astype(np.float32)


def singular(n, rank):
    # Small integer factors keep every element exact in single precision and the product exactly
    # of the given rank.
    left = rng.integers(-3, 4, (n, rank)).astype(np.float64)
    right = rng.integers(-3, 4, (rank, n)).astype(np.float64)
    return (left @ right).astype(np.float32)


for n in (2, 3, 4, 7, 12, 30):
    case("general", "general_%d" % n, general(n))
for n in (2, 5, 30):
    case("spd", "spd_%d" % n, spd(n))
for n in (4, 30):
    case("spd", "correlation_%d" % n, correlation_like(n))
for n, rank in ((3, 1), (6, 4), (30, 20)):
    case("singular", "singular_%d_rank_%d" % (n, rank), singular(n, rank))
case("rectangular", "rectangular_6_by_4", rng.uniform(-1.0, 1.0, (6, 4)).astype(np.float32))

path = sys.argv[1] if len(sys.argv) > 1 else "src/toolkit/testdata/matrix_fixtures.txt"
with open(path, "w") as f:
    f.write("\n".join(out) + "\n")
