// The series-file reader on any text, with its jitter and its short-file rule. Setting bytes:
// 0: bit 0 monthly data, bit 1 own calendars, bits 2 and 3 the number of variables less 1;
// 1 to 4: the years of the raw calibration, raw validation, observed calibration and observed
// validation data (0 to 3); 5 to 16: the month lengths of the own calendars (0 to 32); 17: the
// base year less 1899. All four series files hold the rest of the input. The check of the run
// driver that follows the reading (a valid value in every data set) runs too.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/array.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/settings.h"
#include "common/text_file.h"
#include "driver/series_reader.h"
#include "fuzz_support.h"
#include "toolkit/calendar.h"

namespace {

constexpr std::size_t prefix_length = 18;
constexpr float missing_value = -999.0f;

DataArray obs_val_data = make_data_array("obs_val");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const fuzz::Input input(data, size, prefix_length);
  const int data_kind = input.setting(0, 2);
  const bool own_calendars = input.setting(0, 4) >= 2;
  const int nvar = input.setting(0, 16) / 4 + 1;
  int nyears[4];
  for (int k = 0; k < 4; ++k) nyears[k] = input.setting(1 + k, 4);
  const int base_year = 1899 + input.setting(17, 256);

  static const std::string series = fuzz::work_path("series.dat");
  static const std::string name = pad_to(series, name_length);
  fuzz::write_file(series, input.file());
  fuzz::run_reader([&] {
    RunSettings s;
    s.months_per_year = 12;
    s.data_kind = data_kind;
    s.nvar = nvar;
    s.missing_value = missing_value;
    s.nyears_model_cal = nyears[0];
    s.nyears_model_val = nyears[1];
    s.nyears_obs_cal = nyears[2];
    s.nyears_obs_val = nyears[3];
    s.base_year_model_cal = s.base_year_model_val = s.base_year_obs_cal = s.base_year_obs_val =
        base_year;
    s.model_cal_file = s.model_val_file = s.obs_cal_file = s.obs_val_file = name;
    DAY(s.days_in_month, max_months);
    for (int set = 1; set <= n_data_sets; ++set) {
      s.calendar_switch(set) = own_calendars ? 1 : 0;
      for (int m = 1; m <= 12; ++m) s.month_length_table(m, set) = input.setting(4 + m, 33);
    }
    OutputFile corrected_cal, corrected_val;
    corrected_cal.open(fuzz::work_path("corrected_cal.dat"));
    corrected_val.open(fuzz::work_path("corrected_val.dat"));
    int seed = -1341;
    READDATA(s.nyears_model_cal, s.nyears_model_val, s.nyears_obs_cal, s.nyears_obs_val,
             s.days_in_month, s.months_per_year, s.nvar, s.base_year_obs_cal, s.base_year_obs_val,
             s.base_year_model_cal, s.base_year_model_val, s.calendar_switch, s.month_length_table,
             15, s.obs_cal_file, s.obs_val_file, s.model_cal_file, s.model_val_file, obs_val_data,
             s.data_kind, s.threshold, seed, corrected_cal, corrected_val, s.missing_value);
    corrected_cal.close();
    corrected_val.close();
    // Every value of the calendar walk is finite: a jittered value or the missing value. (Slots
    // beyond it keep what an earlier input left there, possibly a read that ended the run.)
    const DataArray* sets[4] = {&model_cal, &model_val, &obs_cal, &obs_val_data};
    for (int k = 0; k < 4; ++k) {
      for (int y = 1; y <= nyears[k]; ++y) {
        for (int m = 1; m <= 12; ++m) {
          const int length = data_month_length(data_kind, m, y, base_year, k + 1, s.calendar_switch,
                                               s.month_length_table, s.days_in_month);
          for (int d = 1; d <= length; ++d)
            for (int v = 1; v <= nvar; ++v)
              fuzz::check(std::isfinite((*sets[k])(v, y, m, d)), "a stored value is not finite");
        }
      }
    }
    // The run driver's check that follows the reading: every data set holds a valid value.
    check_valid_values(s, obs_val_data);
  });
  return 0;
}
