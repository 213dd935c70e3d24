/*
 * Checks that sizing the shared storage one variable or one year beyond capacity ends the run.
 */
#include "velbrin/core_state.h"

#include <gtest/gtest.h>

#include "common/dimension.h"
#include "common/expect_run_ends.h"

namespace {

using namespace velbrin;

TEST(CoreState, SettingsBeyondCapacityEndTheRun) {
  EXPECT_RUN_ENDS(allocate_core_state(max_vars + 1, 10), "variables");
  EXPECT_RUN_ENDS(allocate_core_state(3, max_years + 1), "years");
}

}  // namespace
