/*
 * Turns on the arithmetic-fault traps before the driver starts, and makes a thrown RunEnded the
 * exit status through end_run.
 */
#include "common/fail.h"
#include "driver/run_driver.h"

int main() {
  trap_arithmetic_faults();
  try {
    return run_driver();
  } catch (const RunEnded& ended) {
    return end_run(ended);
  }
}
