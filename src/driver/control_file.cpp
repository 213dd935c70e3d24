#include "driver/control_file.h"

#include <limits>
#include <vector>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/freeform.h"
#include "common/printable.h"
#include "common/text_file.h"
#include "correction/pass_plan.h"

void CHECK_BLANK(std::string& name) {
  const std::size_t first = name.find_first_not_of(" \t");
  std::string moved(name.size(), ' ');
  if (first != std::string::npos) moved.replace(0, name.size() - first, name, first);
  name = moved;
}

namespace {

// One value due in a free-form read, with the name it is reported under.
struct Due {
  ReadTarget target;
  std::string name;
};

std::string expected_value(const Due& due) {
  return std::string(due.target.integer != nullptr ? "an integer" : "a real number") + " for " +
         due.name;
}

std::string indexed(const std::string& name, int i) { return name + "(" + std::to_string(i) + ")"; }

std::string indexed(const std::string& name, int i, int j) {
  return name + "(" + std::to_string(i) + "," + std::to_string(j) + ")";
}

std::vector<ReadTarget> targets_of(const std::vector<Due>& dues) {
  std::vector<ReadTarget> targets;
  for (const Due& due : dues) targets.push_back(due.target);
  return targets;
}

// The control file being read: every read either succeeds or ends the run naming the line.
class ControlReader {
 public:
  explicit ControlReader(const std::string& path) : path_(path) {
    file_.open_or_fail(path, "the control file");
  }

  // A line that nothing uses (a heading or a blank line).
  void skip(const std::string& what = "a heading line") {
    std::string line;
    if (!file_.read_line(line)) at_end(what);
  }

  // Free-form values, as many lines as they need; a read of no values takes one line, `empty`.
  void values(const std::vector<Due>& dues, const std::string& empty = "a line") {
    if (dues.empty()) return skip(empty);
    const ReadResult result = read_free(file_, targets_of(dues));
    check(result, dues, file_.line_number());
  }

  // A file name: the line's first name_length characters, left-justified; a blank one ends the
  // run, since it would be echoed and opened as a file.
  void name(std::string& name, const std::string& setting) {
    std::string line;
    if (!file_.read_line(line)) at_end("the file name " + setting);
    name = text_field(line, 1, name_length);
    CHECK_BLANK(name);
    if (name.find_first_not_of(' ') == std::string::npos) {
      fail_at(path_, file_.line_number(),
              "expected the file name " + setting + ", found a blank name");
    }
  }

  // A nesting record: a 12-column label that nothing uses, then a text of 80 columns holding
  // the five switches of one time scale; switches missing at the end of the text read as 0.
  void nesting_record(IntMatrix& nesting_table, int time_scale) {
    std::string line;
    const std::string row = "row " + std::to_string(time_scale) + " of nesting_table";
    if (!file_.read_line(line)) at_end("the nesting record of " + row);
    std::vector<Due> dues;
    for (int type = 1; type <= n_correction_types; ++type) {
      dues.push_back({nesting_table(time_scale, type), indexed("nesting_table", time_scale, type)});
    }
    const ReadResult result = read_free_text(text_field(line, 13, 80), targets_of(dues));
    check(result, dues, file_.line_number());
    for (int type = 1; type <= n_correction_types; ++type) {
      const int value = nesting_table(time_scale, type);
      if (value < -1 || value > 1) {
        fail_at(path_, file_.line_number(),
                indexed("nesting_table", time_scale, type) + " is " + std::to_string(value) +
                    "; a nesting switch is -1, 0 or 1");
      }
    }
  }

  // The limits record of variable i. A threshold variable's record is read again from the
  // beginning of its line with the threshold as a sixth value, which must stand on that line.
  void limits_record(RunSettings& s, int i) {
    int number = 0;
    std::vector<Due> dues = {{number, "the variable number of limits record " + std::to_string(i)},
                             {s.lower_limit(i), indexed("lower_limit", i)},
                             {s.upper_limit(i), indexed("upper_limit", i)},
                             {s.aggregation_switch(i), indexed("aggregation_switch", i)},
                             {s.threshold_switch(i), indexed("threshold_switch", i)}};
    values(dues);
    if (s.threshold_switch(i) > 0) {
      const int line = file_.line_number();
      file_.step_back();
      dues.push_back({s.threshold(i), indexed("threshold", i)});
      const ReadResult result = read_free(file_, targets_of(dues));
      if (file_.line_number() != line || result.status == ReadStatus::end_of_file) {
        fail_at(path_, line,
                "expected a real number for " + indexed("threshold", i) +
                    " on the limits line of variable " + std::to_string(i) + " (" +
                    indexed("threshold_switch", i) + " is positive), found the end of the line");
      }
      check(result, dues, line);
    } else {
      s.threshold(i) = 0.0f;
    }
    if (s.threshold(i) == 0.0f) s.threshold(i) = 1.0E-8f;
  }

  int line_number() const { return file_.line_number(); }
  const std::string& path() const { return path_; }
  void close() { file_.close(); }

 private:
  [[noreturn]] void at_end(const std::string& what) {
    fail_at(path_, file_.line_number() + 1, "expected " + what + ", found the end of the file");
  }

  void check(const ReadResult& result, const std::vector<Due>& dues, int line) {
    if (result.status == ReadStatus::end_of_file) {
      at_end(expected_value(dues[static_cast<std::size_t>(result.target) - 1]));
    }
    if (result.status == ReadStatus::wrong_kind) {
      fail_at(path_, line,
              "expected " + expected_value(dues[static_cast<std::size_t>(result.target) - 1]) +
                  ", found \"" + printable_token(result.text) + "\"");
    }
  }

  std::string path_;
  InputFile file_;
};

// The calendar years that the five-column year field of the corrected series files can hold.
constexpr int first_written_year = -9999;
constexpr int last_written_year = 99999;

// A count that must not be negative, read on the line last read.
void check_not_negative(const ControlReader& reader, const std::string& setting, int value) {
  if (value < 0) {
    fail_at(reader.path(), reader.line_number(),
            setting + " is " + std::to_string(value) + "; it cannot be negative");
  }
}

// A data set's number of years and start year; the start year is kept as the base year. The
// calendar years of a model data set are written to its corrected series file, so they must fit
// its year field. Gives the line read.
int read_years(ControlReader& reader, int& nyears, int& base_year, const std::string& nyears_name,
               const std::string& data_set, bool written) {
  int start_year = 0;
  reader.values({{nyears, nyears_name}, {start_year, "the start year of the " + data_set}});
  check_not_negative(reader, nyears_name, nyears);
  if (start_year == std::numeric_limits<int>::min()) {
    fail_at(reader.path(), reader.line_number(),
            "the start year of the " + data_set + " is " + std::to_string(start_year) +
                "; the year before it is beyond the integer range");
  }
  base_year = start_year - 1;
  const long long last_year = static_cast<long long>(base_year) + nyears;
  if (written && nyears > 0 && (start_year < first_written_year || last_year > last_written_year)) {
    fail_at(reader.path(), reader.line_number(),
            "the start year of the " + data_set + " is " + std::to_string(start_year) + " and " +
                nyears_name + " is " + std::to_string(nyears) + "; its calendar years " +
                std::to_string(start_year) + " to " + std::to_string(last_year) +
                " do not fit the year field of the corrected series files (" +
                std::to_string(first_written_year) + " to " + std::to_string(last_written_year) +
                ")");
  }
  return reader.line_number();
}

const char* const data_set_names[n_data_sets] = {"model calibration data", "model validation data",
                                                 "observed calibration data",
                                                 "observed validation data"};

[[noreturn]] void beyond_capacity(const ControlReader& reader, int line, const std::string& setting,
                                  int value, int capacity) {
  fail_at(reader.path(), line,
          setting + " is " + std::to_string(value) + ", beyond its capacity of " +
              std::to_string(capacity));
}

// Ends the run at the line of the season record just read when it lists a month outside 1 to
// months_per_year, a month twice, or a month of an earlier season. A month belongs to the first
// season that lists it while a season's aggregate divides by its count of months, so every month
// a season lists must be one it owns. season_of holds, per month, the season that listed it (0:
// none yet).
void check_season_months(const ControlReader& reader, const RunSettings& s, int season,
                         IntVector& season_of) {
  const std::string& path = reader.path();
  const int line = reader.line_number();
  const std::string name = "season " + std::to_string(season);
  for (int entry = 1; entry <= s.months_in_season(season); ++entry) {
    const int month = s.season_months(season, entry);
    const std::string listed = "month " + std::to_string(month);
    if (month < 1 || month > s.months_per_year) {
      fail_at(path, line,
              name + " lists " + listed + "; months are 1 to " + std::to_string(s.months_per_year));
    }
    const int owner = season_of(month);
    if (owner == season) fail_at(path, line, name + " lists " + listed + " twice");
    if (owner != 0) {
      fail_at(
          path, line,
          listed + " is in seasons " + std::to_string(owner) + " and " + std::to_string(season));
    }
    season_of(month) = season;
  }
}

}  // namespace

void read_control_file(const std::string& path, RunSettings& s) {
  ControlReader reader(path);

  reader.skip();
  reader.skip();
  const int obs_cal_years_line = read_years(reader, s.nyears_obs_cal, s.base_year_obs_cal,
                                            "nyears_obs_cal", "observed calibration data", false);
  reader.skip();
  reader.name(s.obs_cal_file, "obs_cal_file");
  reader.skip();
  reader.skip();
  read_years(reader, s.nyears_obs_val, s.base_year_obs_val, "nyears_obs_val",
             "observed validation data", false);
  reader.skip();
  reader.name(s.obs_val_file, "obs_val_file");
  reader.skip();
  reader.skip();
  const int model_cal_years_line = read_years(reader, s.nyears_model_cal, s.base_year_model_cal,
                                              "nyears_model_cal", "model calibration data", true);
  reader.skip();
  reader.name(s.model_cal_file, "model_cal_file");
  reader.skip();
  reader.name(s.stats_raw_cal_file, "stats_raw_cal_file");
  reader.skip();
  reader.name(s.corrected_cal_file, "corrected_cal_file");
  reader.skip();
  reader.name(s.stats_corrected_cal_file, "stats_corrected_cal_file");
  reader.skip();
  reader.skip();
  read_years(reader, s.nyears_model_val, s.base_year_model_val, "nyears_model_val",
             "model validation data", true);
  reader.skip();
  reader.name(s.model_val_file, "model_val_file");
  reader.skip();
  reader.name(s.stats_raw_val_file, "stats_raw_val_file");
  reader.skip();
  reader.name(s.corrected_val_file, "corrected_val_file");
  reader.skip();
  reader.name(s.stats_corrected_val_file, "stats_corrected_val_file");
  reader.skip();
  reader.values({{s.nvar, "nvar"}});
  if (s.nvar < 1) {
    fail_at(path, reader.line_number(),
            "nvar is " + std::to_string(s.nvar) + "; a run needs at least 1 variable");
  }
  if (s.nvar > max_vars) beyond_capacity(reader, reader.line_number(), "nvar", s.nvar, max_vars);
  reader.skip();
  reader.values({{s.data_kind, "data_kind"}});
  reader.skip();
  reader.values({{s.n_iterations, "n_iterations"}});
  check_not_negative(reader, "n_iterations", s.n_iterations);
  // A correction runs n_iterations + 2 passes at most, counted in int.
  if (s.n_iterations > std::numeric_limits<int>::max() - 2) {
    fail_at(path, reader.line_number(),
            "n_iterations is " + std::to_string(s.n_iterations) +
                "; its pass count, n_iterations + 2, goes beyond the integer range");
  }
  reader.skip();
  reader.values({{s.missing_value, "missing_value"}});
  reader.skip();
  int unused = 0;  // read and used by nothing, but it must be an integer
  reader.values({{unused, "the integer after missing_value"}});
  const bool daily = s.data_kind == 0;
  if (daily) {
    reader.skip();
    reader.values({{s.window_half_width, "window_half_width"}});
    check_not_negative(reader, "window_half_width", s.window_half_width);
    reader.skip();
    reader.values({{s.calendar_switch(1), indexed("calendar_switch", 1)},
                   {s.calendar_switch(2), indexed("calendar_switch", 2)},
                   {s.calendar_switch(3), indexed("calendar_switch", 3)},
                   {s.calendar_switch(4), indexed("calendar_switch", 4)}});
  }

  reader.skip();
  reader.skip();
  for (int time_scale = daily ? 1 : 2; time_scale <= n_time_scales; ++time_scale) {
    reader.nesting_record(s.nesting_table, time_scale);
  }

  reader.skip();
  reader.values({{s.nseasons, "nseasons"}});
  const int nseasons_line = reader.line_number();
  reader.skip();
  if (s.nseasons > max_seasons) {
    beyond_capacity(reader, nseasons_line, "nseasons", s.nseasons, max_seasons);
  }
  std::vector<Due> season_counts;
  for (int season = 1; season <= s.nseasons; ++season) {
    season_counts.push_back({s.months_in_season(season), indexed("months_in_season", season)});
  }
  reader.values(season_counts, "the line of months_in_season");
  const int season_counts_line = reader.line_number();
  reader.skip();
  IntVector season_of{"season_of", {max_months}};
  for (int season = 1; season <= s.nseasons; ++season) {
    if (s.months_in_season(season) > max_months) {
      beyond_capacity(reader, season_counts_line, indexed("months_in_season", season),
                      s.months_in_season(season), max_months);
    }
    std::vector<Due> months;
    for (int entry = 1; entry <= s.months_in_season(season); ++entry) {
      months.push_back({s.season_months(season, entry), indexed("season_months", season, entry)});
    }
    reader.values(months, "the line of " + indexed("season_months", season, 1));
    check_season_months(reader, s, season, season_of);
  }

  for (int k = 0; k < 4; ++k) reader.skip();
  for (int i = 1; i <= s.nvar; ++i) reader.limits_record(s, i);

  long long switch_sum = 0;  // wide enough for any four int switches
  for (int set = 1; set <= n_data_sets; ++set) switch_sum += s.calendar_switch(set);
  if (daily && switch_sum > 0) {
    reader.skip();
    for (int month = 1; month <= s.months_per_year; ++month) {
      std::vector<Due> lengths;
      for (int set = 1; set <= n_data_sets; ++set) {
        lengths.push_back(
            {s.month_length_table(month, set), indexed("month_length_table", month, set)});
      }
      reader.values(lengths);
      // Only the columns of data sets with their own calendar are used.
      for (int set = 1; set <= n_data_sets; ++set) {
        const int length = s.month_length_table(month, set);
        if (s.calendar_switch(set) != 0 && length < 1) {
          fail_at(path, reader.line_number(),
                  indexed("month_length_table", month, set) + " is " + std::to_string(length) +
                      ": month " + std::to_string(month) + " of the own calendar of the " +
                      data_set_names[set - 1] + " must have at least 1 day");
        }
      }
    }
  } else if (daily) {
    for (int set = 1; set <= n_data_sets; ++set) {
      if (s.calendar_switch(set) != 0) {
        fail(indexed("calendar_switch", set) + " is " + std::to_string(s.calendar_switch(set)) +
             " in " + path + ", so the " + data_set_names[set - 1] +
             " use their own calendar, but the calendar switches add up to 0 or less and no "
             "month-length table is read: its months would have no days");
      }
    }
  }
  reader.close();

  // A correction fits on the calibration data, so it needs years of both.
  if (!nesting_switches_sum_to_zero(s.nesting_table)) {
    const struct {
      int nyears, line;
      const char *setting, *data_set;
    } needed[] = {
        {s.nyears_obs_cal, obs_cal_years_line, "nyears_obs_cal", data_set_names[2]},
        {s.nyears_model_cal, model_cal_years_line, "nyears_model_cal", data_set_names[0]}};
    for (const auto& data : needed) {
      if (data.nyears < 1) {
        fail_at(path, data.line,
                std::string(data.setting) + " is " + std::to_string(data.nyears) +
                    "; the correction needs at least one year of " + data.data_set);
      }
    }
  }
}
