#!/usr/bin/env bash
# Runs a battery of cases with the programs of two builds and compares everything they write:
# every output file, the console output, the error output and the exit status. A change that
# should not change behaviour must leave all of them byte-identical.
#
#   tools/compare_outputs.sh BASE_BUILD NEW_BUILD [WORK_DIR]
#
# Each build directory holds apps/velbrin, apps/askarn and tools/make_example_data; the data of
# every case come from BASE_BUILD's generator, so both builds read the same inputs. WORK_DIR
# (default: a fresh temporary directory, removed when every case agrees) keeps the runs.
# Cases: daily and monthly data, every switch on (triannual row included), every switch off,
# switches of -1, missing values, the wet-day threshold, own calendars (alike and unlike between
# the data sets, 360-day models against standard observations, series dated in another calendar
# than the control file's), other seasons, a narrow window, unequal periods, and runs that end with
# an error before and after they begin writing.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BASE_BUILD NEW_BUILD [WORK_DIR]" >&2
  exit 2
fi
base=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
for build in "$base" "$new"; do
  for program in apps/velbrin apps/askarn; do
    if [ ! -x "$build/$program" ]; then
      echo "$0: $build/$program is not built" >&2
      exit 2
    fi
  done
done
generator="$base/tools/make_example_data"
if [ ! -x "$generator" ]; then
  echo "$0: $generator is not built" >&2
  exit 2
fi

keep=0
if [ $# -ge 3 ]; then
  work="$3"
  rm -rf "$work"
  mkdir -p "$work"
  keep=1
else
  work=$(mktemp -d /tmp/compare_outputs_XXXXXX)
fi
work=$(cd "$work" && pwd)

# Sets one row of the nesting table: set_row FILE LABEL "m s a c l".
set_row() {
  local label
  label=$(printf '%-12s' "$2")
  sed -i -e "s/^\($label\).*/\1$3/" "$1"
}

set_all_rows() {
  local row
  for row in Daily Monthly Quarterly Annual Triannual; do set_row "$1" "$row" "$2"; done
}

# Replaces the record after the line that starts with HEADING: set_after FILE HEADING TEXT.
set_after() {
  sed -i -e "/^$2/{n;s/.*/$3/}" "$1"
}

# Sets the own-calendar switches and appends a month-length table for the four data sets:
# own_calendar FILE SWITCHES [ROW]. Each month's row is ROW (default "D D D D") with every D
# replaced by the month's length without leap days (31 28 31 ...).
own_calendar() {
  local row=${3:-D D D D}
  set_after "$1" "Own calendar" "$2"
  {
    echo "Month lengths of the own calendars: raw cal., raw val., observed cal., observed val."
    for days in 31 28 31 30 31 30 31 31 30 31 30 31; do
      echo "${row//D/$days}"
    done
  } >>"$1"
}

# Dates the records of a daily series file of the generator (standard calendar) in another
# calendar, keeping the values in their order: redate FILE "LENGTHS OF MONTHS 1 TO 12".
redate() {
  awk -v lengths="$2" '
    BEGIN { split(lengths, days, " ") }
    NR == 1 { print; next }
    NR == 2 { year = $1; month = 1; day = 1 }
    {
      printf "%5d%3d%3d%s\n", year, month, day, substr($0, 12)
      if (++day > days[month]) { day = 1; if (++month > 12) { month = 1; ++year } }
    }' "$1" >"$1.tmp"
  mv "$1.tmp" "$1"
}
days_365="31 28 31 30 31 30 31 31 30 31 30 31"
days_360="30 30 30 30 30 30 30 30 30 30 30 30"

# make_case NAME GENERATOR_OPTIONS... : writes the data and the control file of one case.
make_case() {
  local name=$1
  shift
  mkdir -p "$work/$name/data"
  "$generator" --out "$work/$name/data" "$@" >/dev/null
  mv "$work/$name/data/basic.dat" "$work/$name/basic.dat"
}

cases=()
add() {
  cases+=("$1")
}

make_case daily_default --kind daily --nvar 3 --years 8 --control --data-path data/
add daily_default

make_case daily_every --kind daily --nvar 6 --years 9 --control --data-path data/ --iterations 2
set_all_rows "$work/daily_every/basic.dat" "1     1         1           1            1"
add daily_every

make_case daily_off --kind daily --nvar 4 --years 6 --control --data-path data/
set_all_rows "$work/daily_off/basic.dat" "0     0         0           0            0"
add daily_off

make_case daily_negative --kind daily --nvar 3 --years 7 --control --data-path data/ --iterations 2
f="$work/daily_negative/basic.dat"
set_row "$f" Daily "1     -1        1           0            1"
set_row "$f" Monthly "-1    1         1           1            0"
set_row "$f" Quarterly "1     1         -1          1            1"
set_row "$f" Annual "1     0         1           -1           1"
set_row "$f" Triannual "-1    1         0           1            -1"
add daily_negative

make_case daily_missing --kind daily --nvar 3 --years 8 --control --data-path data/ --missing 0.02
set_all_rows "$work/daily_missing/basic.dat" "1     1         1           1            0"
add daily_missing

# Gaps in every data set: the observed ones from the generator, every 47th model value missing and
# the whole of July of the third year of observed variable 2.
make_case daily_gaps --kind daily --nvar 3 --years 8 --control --data-path data/ --missing 0.01
for f in model_cal model_val; do
  awk 'NR > 1 && NR % 47 == 0 { $(4 + NR % 3) = "-999.000" } { print }' \
    "$work/daily_gaps/data/$f.dat" >"$work/daily_gaps/data/$f.tmp"
  mv "$work/daily_gaps/data/$f.tmp" "$work/daily_gaps/data/$f.dat"
done
year=$(awk 'NR == 2 { print $1 + 2 }' "$work/daily_gaps/data/obs_cal.dat")
awk -v year="$year" 'NR > 1 && $1 == year && $2 == 7 { $5 = "-999.000" } { print }' \
  "$work/daily_gaps/data/obs_cal.dat" >"$work/daily_gaps/data/obs_cal.tmp"
mv "$work/daily_gaps/data/obs_cal.tmp" "$work/daily_gaps/data/obs_cal.dat"
add daily_gaps

make_case daily_calendar --kind daily --nvar 3 --years 6 --control --data-path data/
own_calendar "$work/daily_calendar/basic.dat" "1 1 1 1"
for f in model_cal model_val obs_cal obs_val; do redate "$work/daily_calendar/data/$f.dat" "$days_365"; done
add daily_calendar

# The same own calendars over files dated in the standard calendar: a warning per file.
make_case daily_misdated --kind daily --nvar 3 --years 6 --control --data-path data/
own_calendar "$work/daily_misdated/basic.dat" "1 1 1 1"
add daily_misdated

make_case daily_mixed_calendar --kind daily --nvar 3 --years 6 --control --data-path data/
own_calendar "$work/daily_mixed_calendar/basic.dat" "1 0 0 1"
for f in model_cal obs_val; do redate "$work/daily_mixed_calendar/data/$f.dat" "$days_365"; done
add daily_mixed_calendar

# 360-day models against observations in the standard calendar.
make_case daily_360_models --kind daily --nvar 3 --years 6 --control --data-path data/
own_calendar "$work/daily_360_models/basic.dat" "1 1 0 0" "30 30 D D"
for f in model_cal model_val; do redate "$work/daily_360_models/data/$f.dat" "$days_360"; done
add daily_360_models

# Calendars that differ between the data sets: 30-day months for the raw calibration data, the
# standard lengths without leap days for the others.
make_case daily_unlike_calendars --kind daily --nvar 3 --years 6 --control --data-path data/
own_calendar "$work/daily_unlike_calendars/basic.dat" "1 1 1 1" "30 D D D"
redate "$work/daily_unlike_calendars/data/model_cal.dat" "$days_360"
for f in model_val obs_cal obs_val; do
  redate "$work/daily_unlike_calendars/data/$f.dat" "$days_365"
done
add daily_unlike_calendars

make_case daily_seasons --kind daily --nvar 3 --years 7 --control --data-path data/
f="$work/daily_seasons/basic.dat"
set_after "$f" "Number of seasons" "2"
set_after "$f" "Number of months of each season" "6 6"
sed -i -e '/^Months of each season/{n;s/.*/10 11 12 1 2 3/;n;s/.*/4 5 6 7 8 9/;n;d}' "$f"
sed -i -e '/^4 5 6 7 8 9$/{n;d}' "$f"
add daily_seasons

make_case daily_window --kind daily --nvar 3 --years 6 --control --data-path data/
set_after "$work/daily_window/basic.dat" "Half-width" "2"
set_row "$work/daily_window/basic.dat" Triannual "1     1         1           1            1"
add daily_window

make_case daily_unequal --kind daily --nvar 3 --years 9 --control --data-path data/
# The validation period is read over 5 of its 9 years; the calibration period over 7.
sed -i -e '/validation period: number of years/{n;s/^9 /5 /}' \
  -e '/calibration period: number of years/{n;s/^9 /7 /}' "$work/daily_unequal/basic.dat"
add daily_unequal

make_case monthly_default --kind monthly --nvar 3 --years 12 --control --data-path data/
add monthly_default

make_case monthly_every --kind monthly --nvar 6 --years 12 --control --data-path data/ \
  --missing 0.02 --iterations 3
set_all_rows "$work/monthly_every/basic.dat" "1     1         1           1            1"
add monthly_every

make_case error_missing_file --kind daily --nvar 3 --years 4 --control --data-path data/
rm "$work/error_missing_file/data/model_val.dat"
add error_missing_file

# An unreadable record in the middle of a series file: the run ends after it has begun writing.
make_case error_bad_record --kind daily --nvar 3 --years 4 --control --data-path data/
sed -i -e '41s/.*/ 2000  2  9     1.250    wet     -2.500/' "$work/error_bad_record/data/obs_cal.dat"
add error_bad_record

failures=0
for name in "${cases[@]}"; do
  for program in velbrin askarn; do
    for side in base new; do
      dir="$work/$name/$program.$side"
      mkdir -p "$dir"
      cp "$work/$name/basic.dat" "$dir/basic.dat"
      ln -s ../data "$dir/data"
      build=$base
      [ "$side" = new ] && build=$new
      status=0
      (cd "$dir" && "$build/apps/$program" >console.out 2>console.err) || status=$?
      echo "$status" >"$dir/exit.status"
    done
    if diff -r "$work/$name/$program.base" "$work/$name/$program.new" >/dev/null; then
      echo "same:    $name $program"
    else
      echo "DIFFERS: $name $program"
      diff -rq "$work/$name/$program.base" "$work/$name/$program.new" | sed 's/^/         /' || true
      failures=$((failures + 1))
    fi
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures run(s) differ; the runs are in $work"
  exit 1
fi
echo "every output of ${#cases[@]} cases, both programs, is byte-identical"
[ "$keep" = 1 ] || rm -rf "$work"
