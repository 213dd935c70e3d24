#pragma once
#include <string>

#include "common/array.h"

// Reads the statistics file named by stats_file (trailing blanks are not part of the name) back
// through its maximum values and writes the plot factor file "P<n>_fact.plt" (n =
// stats_file_number) in the working directory: per variable its number and 16 decade factors of
// the averaged observed and model means, SDs, minima and maxima, annual to daily. var_extent is
// the capacity of the working arrays (max_vars); data_kind 0 is daily data. Changes no argument.
// Rows are read by the columns they were written in (variable number in columns 1 to 5, values in
// 12-column fields from column 11), each field converted as a free-form read of its text, so a
// value that fills its whole field is never taken together with its neighbour.
// A statistics file that is missing, ends early or holds a non-number (or a blank field) where a
// number is read ends the run naming the file and line.
void SCALE_STAT(const std::string& stats_file, int nvar, int stats_file_number, int var_extent,
                int data_kind);

// The name of plot factor file stats_file_number: "P<n>_fact.plt".
std::string plot_factor_file_name(int stats_file_number);

// The power of ten that brings |x| to one digit before the decimal point (1.0 for 0, 1000000 below
// 0.00001, 0.00001 from 100000 up).
void AFACT(float x, float& factor);
