/*
 * Defines the work series once for all code that shares them.
 */
#include "common/temp.h"

RealVector work_x("work_x", {max_series});
RealVector work_y("work_y", {max_series});
RealVector work_z("work_z", {max_series});
