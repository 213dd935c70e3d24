#include "common/fail.h"
#include "driver/run_driver.h"

int main() {
  trap_arithmetic_faults();
  return run_driver();
}
