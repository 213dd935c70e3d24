#pragma once
// The integer codes of the system, named once: time scales (rows of nesting_table), correction
// types (its columns), data-set numbers, the quantile-table selectors of Velbrin and the inversion
// modes of the lag-1 model fitters. The codes keep the values the control file, the fitters and
// the statistics report use.

// Time scales, 1 to n_time_scales.
struct TimeScale {
  static constexpr int daily = 1;
  static constexpr int monthly = 2;
  static constexpr int seasonal = 3;  // echoed "Quarterly"
  static constexpr int annual = 4;
  static constexpr int triannual = 5;  // three-year blocks
};

// Correction types, 1 to n_correction_types. Type 2 is the SD correction in Askarn and the
// distribution correction (with an SD correction before it at the monthly, seasonal and annual
// scales) in Velbrin.
struct CorrectionType {
  static constexpr int mean = 1;
  static constexpr int sd_or_distribution = 2;
  static constexpr int lag1_auto = 3;
  static constexpr int lag0_cross = 4;  // may be -1: innovation matrices from lag-0 alone
  static constexpr int lag1_cross = 5;
};

// Data-set numbers: the entry of calendar_switch and the column of month_length_table. The model
// data set of period p is p, its observed one p + 2.
struct DataSetNumber {
  static constexpr int model_cal = 1;
  static constexpr int model_val = 2;
  static constexpr int obs_cal = 3;
  static constexpr int obs_val = 4;
};

// Selectors of Velbrin's daily quantile tables.
struct QuantileTable {
  static constexpr int model_cal = 1;  // cdf_model_cal: the calibration period's working series
  static constexpr int working = 2;    // cdf_working: the validation period's working series
  static constexpr int obs = 3;        // cdf_obs: obs_cal
};

// Inversion modes of the lag-1 model fitters: observed models keep the innovation matrix as
// fitted, model (calibration) models hold its inverse.
struct InversionMode {
  static constexpr int as_fitted = 0;
  static constexpr int inverted = 2;
};
