#pragma once
// Nesting tables of the tests built from a list of switches.
#include <vector>

#include "common/array.h"
#include "common/dimension.h"

namespace nesting_switches {

struct Switch {
  int time_scale;
  int correction_type;
  int value;
};

// A nesting table holding the switches and 0 elsewhere.
inline IntMatrix table_of(const std::vector<Switch>& switches) {
  IntMatrix table("nesting_table", {n_time_scales, n_correction_types});
  for (const Switch& s : switches) table(s.time_scale, s.correction_type) = s.value;
  return table;
}

}  // namespace nesting_switches
