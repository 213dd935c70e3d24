#include "driver/run_driver.h"

int run_driver() { return 0; }
