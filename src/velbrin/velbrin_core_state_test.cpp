#include <gtest/gtest.h>

#include <vector>

#include "common/dimension.h"
#include "correction/testdata/nesting_switches.h"
#include "velbrin/core_state.h"

namespace {

using nesting_switches::Switch;
using nesting_switches::table_of;

TEST(PassPlan, PassCountFollowsIterationsAndCrossSwitchSum) {
  struct Row {
    std::vector<Switch> switches;
    int n_iterations;
    int cross_sum;
    int passes;
  };
  const Row rows[] = {
      {{{1, 1, 1}}, 0, 0, 1},                         // bounds pass only
      {{{1, 1, 1}}, 3, 0, 4},                         // no correlation switches
      {{{2, 4, 1}}, 0, 1, 2},                         // the single correction pass is the extra
      {{{2, 4, 1}, {3, 5, 1}}, 3, 2, 5},              // iterations 1 to 4, the fourth extra
      {{{1, 3, 1}}, 2, 0, 3},                         // lag-1 autocorrelation is not counted
      {{{2, 4, -1}}, 2, -1, 3},                       // a -1 lowers the sum
      {{{2, 4, 1}, {4, 4, -1}}, 2, 0, 3},             // 1 and -1 cancel: no extra pass
      {{{2, 4, 1}, {4, 4, -1}, {5, 5, 1}}, 1, 1, 3},  // triannual lag-1 cross counts too
  };
  for (const Row& row : rows) {
    plan_passes(table_of(row.switches), row.n_iterations);
    EXPECT_EQ(cross_switch_sum, row.cross_sum) << "iterations " << row.n_iterations;
    EXPECT_EQ(pass_count, row.passes) << "iterations " << row.n_iterations;
    for (int pass = 1; pass <= pass_count; ++pass) {
      EXPECT_EQ(is_extra_pass(pass), row.cross_sum > 0 && pass == row.passes) << pass;
    }
  }
}

TEST(CoreStateDeathTest, SettingsBeyondCapacityEndTheRun) {
  EXPECT_EXIT(allocate_core_state(max_vars + 1, 10), testing::ExitedWithCode(1), "variables");
  EXPECT_EXIT(allocate_core_state(3, max_years + 1), testing::ExitedWithCode(1), "years");
}

}  // namespace
