#pragma once
#include <string>

#include "common/settings.h"

// Reads the control file at `path` ("basic.dat" in a run) record by record in its fixed order and
// fills the settings it holds; everything it does not supply keeps its value. Record counts come
// from settings read earlier in the file and from settings.months_per_year, which the caller has
// fixed. Start years are kept as base years (start year minus 1); file names are left-justified
// by CHECK_BLANK; a threshold of 0 or none becomes 1.0E-8. A missing file, the file ending where
// a record is due, a value of the wrong kind, a blank file name, a threshold variable whose
// threshold is not on its limits line, and nvar, nseasons or a season's month count beyond
// capacity end the run naming the file and line. So do settings that a run cannot honour: a
// nesting switch other than -1, 0 or 1; a negative n_iterations or window_half_width, or an
// n_iterations whose pass count does not fit an int; calendar years of a model data set outside
// the year field of the corrected series files (-9999 to 99999); a month of fewer than 1 day in
// an own calendar (or an own calendar whose table is not read); a season that lists a month
// outside 1 to months_per_year, a month twice, or a month of an earlier season (at that season's
// record); and, when any nesting switch is set, fewer than 1 year of observed or model
// calibration data.
void read_control_file(const std::string& path, RunSettings& settings);

// Moves the name to the front past its leading blanks and TABs, filled up with blanks at its end
// to its own length; internal blanks and TABs stay. A name of blanks and TABs only becomes all
// blanks.
void CHECK_BLANK(std::string& name);
