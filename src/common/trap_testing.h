#pragma once
// Tests with the arithmetic-fault trap of a run in force: with_arithmetic_trap(statement) runs the
// statement trapped as a run is, so that a fault it lets through ends the test process, then
// checks that the trap is still in force and releases it for the rest of the test process.
#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>

#include "common/fail.h"

template <typename Statement>
void with_arithmetic_trap(const Statement& statement) {
  trap_arithmetic_faults();
  statement();
  const int enabled = fegetexcept();
  fedisableexcept(FE_ALL_EXCEPT);
  std::signal(SIGFPE, SIG_DFL);
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(enabled, FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
}
