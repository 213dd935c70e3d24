#pragma once
#include "common/array.h"

// No stage of a run calls this unit; it is kept and tested as a routine its library offers.
// The runs adjust wet days with ADJ_THRES.

// Earlier form of the wet-day adjustment, which moves a threshold instead of drawing random
// values. For every variable whose threshold_switch is at least 1, with t its threshold, it
// compares the number of day slots at or above t in model_cal with that in obs_cal; when they
// differ by 5 percent of the observed number or more, it searches a shifted threshold t2 at which
// the model number comes within 5 percent and sets the values of model_cal and then model_val
// between the two thresholds to t: t2 <= x < t when the model is drier, t < x <= t2 when wetter.
// Every slot of the data sets' calendars counts (no missing-value test). A variable with no
// observed wet slot is left alone; the search ends after at most 1001 counts, or where the
// shifted threshold would leave the single-precision range, and then uses the threshold reached.
// Reads obs_cal; changes model_cal and model_val. The arguments window_half_width,
// season_months, months_in_season, nseasons, missing_value and debug_print keep their places in
// the argument list and are not read.
void ZEROS(int base_year_obs_cal, int base_year_model_cal, int nyears_obs_cal, int nyears_model_cal,
           int nvar, int window_half_width, int data_kind, int nyears_model_val,
           int base_year_model_val, const IntVector& calendar_switch,
           const IntMatrix& month_length_table, const IntMatrix& season_months,
           const IntVector& months_in_season, int nseasons, int months_per_year,
           float missing_value, int debug_print, const RealVector& threshold,
           const IntVector& days_in_month, const IntVector& threshold_switch);
