#pragma once
// The season table most tests run with: four seasons of three months, {12, 1, 2}, {3, 4, 5},
// {6, 7, 8}, {9, 10, 11}.
#include "common/array.h"

namespace standard_seasons {

// Sets seasons 1..4 of months_in_season and season_months to the four three-month seasons and
// leaves every other entry as it is.
inline void set(IntVector& months_in_season, IntMatrix& season_months) {
  const int months[4][3] = {{12, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
  for (int s = 1; s <= 4; ++s) {
    months_in_season(s) = 3;
    for (int i = 1; i <= 3; ++i) season_months(s, i) = months[s - 1][i - 1];
  }
}

}  // namespace standard_seasons
