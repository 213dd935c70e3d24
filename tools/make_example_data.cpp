// Writes a synthetic, fully deterministic data set for the two bias-correction programs: observed
// and raw model series of a calibration and a validation period, daily or monthly, and optionally
// a control file "basic.dat" that uses them.
//
// Variables come in groups of three: a precipitation-like variable (dry days, wet days at or
// above a 0.1 threshold, a skewed amount), a daily maximum and a daily minimum temperature. Each
// variable follows a seasonal cycle and an AR(1) latent process whose innovations share two
// common factors, so the variables are cross-correlated (wet days are cooler by day and milder by
// night). The model data differ from the observations in mean, spread, persistence and wet-day
// frequency (much drizzle below the threshold), and both warm slowly, so the validation period is
// warmer than the calibration period. Monthly data are the monthly totals (precipitation) and
// means (temperatures) of the same daily simulation. Temperatures are in kelvin, away from zero
// as the programs' multiplicative combination needs; --celsius writes them in degrees C.
//
//   make_example_data --out DIR [--kind daily|monthly] [--nvar N] [--years N]
//                     [--cal-start YEAR] [--val-start YEAR] [--missing FRACTION] [--seed N]
//                     [--control] [--data-path PREFIX] [--iterations N]
//                     [--model-missing FRACTION] [--missing-month VARIABLE:YEAR:MONTH]
//                     [--celsius] [--model-calendar CAL] [--obs-calendar CAL]
//
// --missing sets each observed value missing with the given probability, --model-missing each
// model value of both periods; --missing-month sets one whole month of one observed variable
// missing. Gaps are drawn from their own random stream, so a data set with gaps holds the same
// values as the one without them wherever it has a value.
//
// --model-calendar and --obs-calendar give the calendar of the model and of the observed data
// sets: standard (the default: Gregorian leap years), 365 (no leap days) or 360 (twelve months of
// 30 days). The seasonal cycle follows each calendar's year, and the control file then switches on
// the own calendars and lists their month lengths (daily data).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double missing_value = -999.0;
constexpr double wet_threshold = 0.1;
constexpr double kelvin_offset = 273.15;

struct Options {
  std::string out;
  bool monthly = false;
  int nvar = 3;
  int years = 30;
  int cal_start = 1961;
  int val_start = 0;  // 0: right after the calibration period
  double missing = 0.0;
  double model_missing = 0.0;
  int missing_month_variable = 0;  // 0: no missing month
  int missing_month_year = 0;
  int missing_month = 0;
  std::uint64_t seed = 1;
  bool control = false;
  std::string data_path;
  int iterations = 0;  // 0: 1 for daily data, 2 for monthly data
  bool celsius = false;
  int model_calendar = 0;  // 0 standard, else the days of its year: 365 or 360
  int obs_calendar = 0;
};

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr,
               "make_example_data: %s\n"
               "usage: make_example_data --out DIR [--kind daily|monthly] [--nvar N] [--years N]\n"
               "       [--cal-start YEAR] [--val-start YEAR] [--missing FRACTION] [--seed N]\n"
               "       [--control] [--data-path PREFIX] [--iterations N]\n"
               "       [--model-missing FRACTION] [--missing-month VARIABLE:YEAR:MONTH]\n"
               "       [--celsius] [--model-calendar CAL] [--obs-calendar CAL]\n"
               "       (CAL: standard, 365 or 360)\n",
               problem.c_str());
  std::exit(2);
}

long parse_integer(const std::string& option, const std::string& text) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') usage(option + " needs an integer, not '" + text + "'");
  return value;
}

int parse_calendar(const std::string& option, const std::string& text) {
  if (text == "standard") return 0;
  if (text == "365") return 365;
  if (text == "360") return 360;
  usage(option + " is standard, 365 or 360, not '" + text + "'");
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(option + " needs a value");
      return argv[++i];
    };
    if (option == "--out") {
      options.out = value();
    } else if (option == "--kind") {
      std::string kind = value();
      if (kind != "daily" && kind != "monthly") usage("--kind is daily or monthly");
      options.monthly = kind == "monthly";
    } else if (option == "--nvar") {
      options.nvar = static_cast<int>(parse_integer(option, value()));
    } else if (option == "--years") {
      options.years = static_cast<int>(parse_integer(option, value()));
    } else if (option == "--cal-start") {
      options.cal_start = static_cast<int>(parse_integer(option, value()));
    } else if (option == "--val-start") {
      options.val_start = static_cast<int>(parse_integer(option, value()));
    } else if (option == "--missing") {
      options.missing = std::atof(value().c_str());
    } else if (option == "--model-missing") {
      options.model_missing = std::atof(value().c_str());
    } else if (option == "--missing-month") {
      const std::string text = value();
      if (std::sscanf(text.c_str(), "%d:%d:%d", &options.missing_month_variable,
                      &options.missing_month_year, &options.missing_month) != 3 ||
          options.missing_month_variable < 1 || options.missing_month < 1 ||
          options.missing_month > 12) {
        usage("--missing-month is VARIABLE:YEAR:MONTH");
      }
    } else if (option == "--seed") {
      options.seed = static_cast<std::uint64_t>(parse_integer(option, value()));
    } else if (option == "--control") {
      options.control = true;
    } else if (option == "--data-path") {
      options.data_path = value();
    } else if (option == "--iterations") {
      options.iterations = static_cast<int>(parse_integer(option, value()));
    } else if (option == "--celsius") {
      options.celsius = true;
    } else if (option == "--model-calendar") {
      options.model_calendar = parse_calendar(option, value());
    } else if (option == "--obs-calendar") {
      options.obs_calendar = parse_calendar(option, value());
    } else {
      usage("unknown option " + option);
    }
  }
  if (options.out.empty()) usage("--out is required");
  if (options.nvar < 1) usage("--nvar must be at least 1");
  if (options.years < 1) usage("--years must be at least 1");
  if (options.val_start == 0) options.val_start = options.cal_start + options.years;
  if (options.iterations == 0) options.iterations = options.monthly ? 2 : 1;
  return options;
}

// splitmix64 with a Box-Muller transform: the same numbers on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  double uniform() {  // in (0, 1)
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal() {
    if (has_spare_) {
      has_spare_ = false;
      return spare_;
    }
    double radius = std::sqrt(-2.0 * std::log(uniform()));
    double angle = 2.0 * pi * uniform();
    spare_ = radius * std::sin(angle);
    has_spare_ = true;
    return radius * std::cos(angle);
  }

 private:
  std::uint64_t state_;
  double spare_ = 0.0;
  bool has_spare_ = false;
};

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Length of a month in the calendar of `calendar` days a year (0 the standard calendar).
int month_length(int year, int month, int calendar) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (calendar == 360) return 30;
  return month == 2 && calendar == 0 && is_leap(year) ? 29 : days[month - 1];
}

// The character of one data set: observations or the biased model.
struct Climate {
  double tmax_mean, tmax_spread, tmax_persistence;
  double tmin_mean, tmin_spread, tmin_persistence;
  double rain_persistence, rain_cutoff, rain_scale, rain_start;
  double drizzle_band;  // latent width below the cutoff that gives amounts below the threshold
  double warming;       // degrees per year after 1960
};

const Climate observed = {14.0, 1.0,  0.70, 5.0,           1.0, 0.65,
                          0.40, 0.35, 3.5,  wet_threshold, 0.0, 0.025};
// Warmer days, colder nights, too much day-to-day memory, too many light wet days.
const Climate model = {15.8, 1.25, 0.85, 3.8, 0.8, 0.80, 0.55, 0.0, 2.4, 0.02, 0.5, 0.030};

enum class Kind { rain, tmax, tmin };

Kind kind_of(int variable) { return static_cast<Kind>((variable - 1) % 3); }

// Values of one data set, indexed [step][variable - 1], with their calendar dates.
struct Series {
  std::vector<int> year, month, day;
  std::vector<std::vector<double>> values;
};

Series simulate(const Options& options, const Climate& climate, int start_year, int calendar,
                std::uint64_t stream) {
  Random random(options.seed * 1000003ull + stream);
  Random gaps(options.seed * 7919ull + stream + 17ull);
  const int nvar = options.nvar;
  std::vector<double> latent(nvar, 0.0);
  Series series;
  for (int year = start_year; year < start_year + options.years; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= month_length(year, month, calendar); ++day) {
        int day_of_year = day;
        for (int m = 1; m < month; ++m) day_of_year += month_length(year, m, calendar);
        // Peaks in mid-July; an own calendar's year is stretched onto the standard one.
        const double standard_day = calendar == 0 ? day_of_year : day_of_year * 365.25 / calendar;
        double season = std::cos(2.0 * pi * (standard_day - 197) / 365.25);
        double warming = climate.warming * (year - 1960);
        std::vector<double> values(nvar);
        int groups = (nvar + 2) / 3;
        for (int g = 0; g < groups; ++g) {
          // Two weather factors shared by the group: cloud and rain, and air-mass temperature.
          double cloud = random.normal();
          double air_mass = random.normal();
          for (int k = 0; k < 3 && 3 * g + k < nvar; ++k) {
            int v = 3 * g + k;
            double load_cloud = 0.0, load_air = 0.0, persistence = 0.0;
            switch (kind_of(v + 1)) {
              case Kind::rain:
                load_cloud = 0.7;
                persistence = climate.rain_persistence;
                break;
              case Kind::tmax:
                load_cloud = -0.5;
                load_air = 0.6;
                persistence = climate.tmax_persistence;
                break;
              case Kind::tmin:
                load_cloud = 0.3;
                load_air = 0.75;
                persistence = climate.tmin_persistence;
                break;
            }
            double own = std::sqrt(1.0 - load_cloud * load_cloud - load_air * load_air);
            double shock = load_cloud * cloud + load_air * air_mass + own * random.normal();
            latent[v] =
                persistence * latent[v] + std::sqrt(1.0 - persistence * persistence) * shock;
            double z = latent[v];
            double offset = -1.2 * g;  // each group is a slightly colder site
            switch (kind_of(v + 1)) {
              case Kind::rain: {
                // Fewer wet days in summer; the amount grows faster than the excess.
                double cutoff = climate.rain_cutoff + 0.25 * season;
                double excess = z - cutoff;
                if (excess <= -climate.drizzle_band) {
                  values[v] = 0.0;
                } else if (excess <= 0.0) {
                  values[v] = 0.09 * (1.0 + excess / climate.drizzle_band);
                } else {
                  double intensity = std::exp(0.35 * random.normal());
                  double scale = climate.rain_scale * (1.0 + 0.2 * g) * (1.0 - 0.15 * season);
                  values[v] =
                      climate.rain_start + scale * excess * (1.0 + 1.5 * excess) * intensity;
                }
                break;
              }
              case Kind::tmax: {
                double spread = climate.tmax_spread * (3.5 - 0.8 * season);
                values[v] = climate.tmax_mean + offset + 10.0 * season + warming + spread * z;
                break;
              }
              case Kind::tmin: {
                double spread = climate.tmin_spread * (3.0 - 0.5 * season);
                values[v] = climate.tmin_mean + offset + 8.0 * season + warming + spread * z;
                break;
              }
            }
          }
          // Nights stay below days.
          if (3 * g + 2 < nvar) {
            double& tmin = values[3 * g + 2];
            tmin = std::min(tmin, values[3 * g + 1] - 0.5);
          }
        }
        if (!options.celsius) {
          for (int v = 0; v < nvar; ++v) {
            if (kind_of(v + 1) != Kind::rain) values[v] += kelvin_offset;
          }
        }
        if (options.missing > 0.0) {
          for (double& value : values) {
            if (gaps.uniform() < options.missing) value = missing_value;
          }
        }
        if (year == options.missing_month_year && month == options.missing_month &&
            options.missing_month_variable >= 1 && options.missing_month_variable <= nvar) {
          values[options.missing_month_variable - 1] = missing_value;
        }
        series.year.push_back(year);
        series.month.push_back(month);
        series.day.push_back(day);
        series.values.push_back(values);
      }
    }
  }
  return series;
}

// Monthly totals of precipitation and monthly means of temperature over the valid days.
Series to_monthly(const Series& daily, int nvar) {
  Series monthly;
  std::size_t step = 0;
  while (step < daily.values.size()) {
    int year = daily.year[step], month = daily.month[step];
    std::vector<double> sum(nvar, 0.0);
    std::vector<int> valid(nvar, 0);
    int days = 0;
    for (; step < daily.values.size() && daily.month[step] == month && daily.year[step] == year;
         ++step, ++days) {
      for (int v = 0; v < nvar; ++v) {
        if (daily.values[step][v] > missing_value) {
          sum[v] += daily.values[step][v];
          ++valid[v];
        }
      }
    }
    std::vector<double> values(nvar);
    for (int v = 0; v < nvar; ++v) {
      if (valid[v] * 2 < days) {
        values[v] = missing_value;
      } else if (kind_of(v + 1) == Kind::rain) {
        values[v] = sum[v] * days / valid[v];
      } else {
        values[v] = sum[v] / valid[v];
      }
    }
    monthly.year.push_back(year);
    monthly.month.push_back(month);
    monthly.day.push_back(1);
    monthly.values.push_back(values);
  }
  return monthly;
}

std::string variable_name(int variable) {
  static const char* names[3] = {"precipitation", "tmax", "tmin"};
  std::string name = names[(variable - 1) % 3];
  int group = (variable - 1) / 3;
  return group == 0 ? name : name + "_" + std::to_string(group + 1);
}

void write_series(const std::string& path, const std::string& title, const Series& series,
                  const Options& options) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) usage("cannot write " + path);
  std::string header = title + (options.monthly ? ": year month" : ": year month day");
  for (int v = 1; v <= options.nvar && header.size() < 240; ++v) header += " " + variable_name(v);
  if (header.size() > 280) header.resize(280);
  std::fprintf(file, "%s\n", header.c_str());
  for (std::size_t step = 0; step < series.values.size(); ++step) {
    if (options.monthly) {
      std::fprintf(file, "%5d%3d", series.year[step], series.month[step]);
    } else {
      std::fprintf(file, "%5d%3d%3d", series.year[step], series.month[step], series.day[step]);
    }
    for (double value : series.values[step]) std::fprintf(file, " %9.3f", value);
    std::fputc('\n', file);
  }
  if (std::fclose(file) != 0) usage("cannot write " + path);
}

void write_control(const std::string& path, const Options& options) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) usage("cannot write " + path);
  const std::string& data = options.data_path;
  const int years = options.years;
  const int cal = options.cal_start, val = options.val_start;
  auto line = [&](const std::string& text) { std::fprintf(file, "%s\n", text.c_str()); };
  auto numbers = [&](int a, int b) { std::fprintf(file, "%d %d\n", a, b); };
  line(std::string("Bias-correction run on synthetic ") + (options.monthly ? "monthly" : "daily") +
       " data");
  line("Observed data, calibration period: number of years, start year");
  numbers(years, cal);
  line("Observed data file, calibration period");
  line(data + "obs_cal.dat");
  line("----------------------------------------------------------------------");
  line("Observed data, validation period: number of years, start year");
  numbers(years, val);
  line("Observed data file, validation period");
  line(data + "obs_val.dat");
  line("----------------------------------------------------------------------");
  line("Raw model data, calibration period: number of years, start year");
  numbers(years, cal);
  line("Raw model data file, calibration period");
  line(data + "model_cal.dat");
  line("Statistics of observed against raw data, calibration period");
  line("stats_raw_cal.txt");
  line("Corrected model data file, calibration period");
  line("corrected_cal.dat");
  line("Statistics of observed against corrected data, calibration period");
  line("stats_corrected_cal.txt");
  line("----------------------------------------------------------------------");
  line("Raw model data, validation period: number of years, start year");
  numbers(years, val);
  line("Raw model data file, validation period");
  line(data + "model_val.dat");
  line("Statistics of observed against raw data, validation period");
  line("stats_raw_val.txt");
  line("Corrected model data file, validation period");
  line("corrected_val.dat");
  line("Statistics of observed against corrected data, validation period");
  line("stats_corrected_val.txt");
  line("Number of variables");
  line(std::to_string(options.nvar));
  line("Kind of data: 0 daily, 1 monthly");
  line(options.monthly ? "1" : "0");
  line("Number of iterations of the nested correction");
  line(std::to_string(options.iterations));
  line("Missing value: values at or below it are missing");
  line("-999.0");
  line("Reserved integer, not used");
  line("0");
  if (!options.monthly) {
    line("Half-width of the moving window of the calendar-day statistics, in days");
    line("15");
    line("Own calendar of raw cal., raw val., observed cal., observed val. data (0 standard)");
    const int model_own = options.model_calendar != 0 ? 1 : 0;
    const int obs_own = options.obs_calendar != 0 ? 1 : 0;
    std::fprintf(file, "%d %d %d %d\n", model_own, model_own, obs_own, obs_own);
  }
  line("Nesting table: 1 corrects, 0 leaves alone (the label takes columns 1 to 12)");
  line("Time scale  Mean  SD/Dist.  Lag-1 auto  Lag-0 cross  Lag-1 cross");
  if (!options.monthly) line("Daily       1     1         1           1            1");
  line("Monthly     1     1         1           1            1");
  line("Quarterly   1     1         1           1            1");
  line("Annual      1     1         0           1            0");
  line("Triannual   0     0         0           0            0");
  line("Number of seasons");
  line("4");
  line("Number of months of each season");
  line("3 3 3 3");
  line("Months of each season: winter, spring, summer, autumn");
  line("12 1 2");
  line("3 4 5");
  line("6 7 8");
  line("9 10 11");
  line("Limits of the variables, one record per variable:");
  line("number, lower limit, upper limit, aggregation (1 sums, 0 means),");
  line("threshold switch (1 wet-day variable) and, for a wet-day variable, its threshold");
  line("----------------------------------------------------------------------");
  for (int v = 1; v <= options.nvar; ++v) {
    if (kind_of(v) == Kind::rain) {
      double upper = options.monthly ? 3000.0 : 500.0;
      // A wet month is one with at least 30 units of precipitation.
      double threshold = options.monthly ? 30.0 : wet_threshold;
      std::fprintf(file, "%d 0.0 %.1f 1 1 %.1f\n", v, upper, threshold);
    } else if (options.celsius) {
      std::fprintf(file, "%d -60.0 60.0 0 0\n", v);
    } else {
      std::fprintf(file, "%d %.2f %.2f 0 0\n", v, kelvin_offset - 60.0, kelvin_offset + 60.0);
    }
  }
  if (!options.monthly && (options.model_calendar != 0 || options.obs_calendar != 0)) {
    line("Month lengths of the own calendars: raw cal., raw val., observed cal., observed val.");
    for (int month = 1; month <= 12; ++month) {
      // A data set in the standard calendar does not read its column.
      const int model_days = month_length(1, month, options.model_calendar);
      const int obs_days = month_length(1, month, options.obs_calendar);
      std::fprintf(file, "%d %d %d %d\n", model_days, model_days, obs_days, obs_days);
    }
  }
  if (std::fclose(file) != 0) usage("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  std::error_code error;
  std::filesystem::create_directories(options.out, error);
  if (error) usage("cannot create " + options.out + ": " + error.message());

  struct DataSet {
    const char* file;
    const char* title;
    const Climate* climate;
    int start;
    int calendar;
    std::uint64_t stream;
  };
  const DataSet sets[4] = {
      {"obs_cal.dat", "Synthetic observed data, calibration period", &observed, options.cal_start,
       options.obs_calendar, 1},
      {"obs_val.dat", "Synthetic observed data, validation period", &observed, options.val_start,
       options.obs_calendar, 2},
      {"model_cal.dat", "Synthetic raw model data, calibration period", &model, options.cal_start,
       options.model_calendar, 3},
      {"model_val.dat", "Synthetic raw model data, validation period", &model, options.val_start,
       options.model_calendar, 4},
  };
  for (const DataSet& set : sets) {
    Options set_options = options;
    // The whole missing month is observed data's.
    if (set.climate == &model) {
      set_options.missing = options.model_missing;
      set_options.missing_month_variable = 0;
    }
    Series series = simulate(set_options, *set.climate, set.start, set.calendar, set.stream);
    if (options.monthly) series = to_monthly(series, options.nvar);
    write_series(options.out + "/" + set.file, set.title, series, options);
  }
  if (options.control) write_control(options.out + "/basic.dat", options);
  return 0;
}
