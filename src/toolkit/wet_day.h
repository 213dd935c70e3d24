#pragma once
#include "common/array.h"

// Wet-day adjustment, once per run before the correction core. For every variable whose
// threshold_switch is non-zero it replaces the exact zeros of obs_cal and model_cal by small random
// dry values and, when the wet-day percentage (values at or above threshold) of model_cal differs
// from that of obs_cal by 5 points or more, makes the smallest wet model values dry (model wetter)
// or random dry model days wet (model drier), in model_cal and model_val alike. Changes the global
// data arrays obs_cal, model_cal and model_val; draws from RAN1 with a seed of its own.
void ADJ_THRES(int nvar, int base_year_obs_cal, int nyears_obs_cal, int base_year_model_cal,
               int nyears_model_cal, int nyears_model_val, int base_year_model_val,
               float missing_value, int data_kind, int months_per_year,
               const IntVector& calendar_switch, const IntMatrix& month_length_table,
               const RealVector& threshold, const IntVector& threshold_switch,
               const IntVector& days_in_month);
