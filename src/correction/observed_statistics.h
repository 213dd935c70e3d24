#pragma once
#include "common/array.h"

// What both cores' observed statistics do alike: the observed month means and the triannual
// warning.

// Mean of the values of obs(v, y, m, 1..length) above missing_value; a month without one has no
// mean and ends the run naming the calendar year base_year + y.
float observed_month_mean(const DataArray& obs, int v, int y, int m, int length, int base_year,
                          float missing_value);

// Prints the two lines of the triannual warning on the console.
void print_triannual_warning();
