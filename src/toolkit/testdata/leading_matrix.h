#pragma once
// Matrices of the linear-algebra tests: an n by n leading part in a capacity-sized matrix whose
// other elements hold a sentinel, so that a routine touching them shows.
#include <vector>

#include "common/array.h"
#include "common/dimension.h"

namespace leading_matrix {

constexpr float outside = -77.0f;  // sentinel for the elements beyond the leading part

inline RealMatrix matrix_of(int n, const std::vector<float>& row_major) {
  RealMatrix a("a", {max_vars, max_vars});
  a.fill(outside);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) a(i, j) = row_major[(i - 1) * n + j - 1];
  }
  return a;
}

}  // namespace leading_matrix
