#pragma once
#include "common/settings.h"

// Prints the settings of the run on the console as one fixed block: the years of the observed
// calibration and both model data sets, the ten file names, the moving-window half-width (daily
// data), the numbers of iterations and variables, the nesting table and the limits of each
// variable. Changes nothing.
void echo_settings(const RunSettings& settings);
