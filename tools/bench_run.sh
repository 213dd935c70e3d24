#!/usr/bin/env bash
# Times whole runs of velbrin and askarn on three cases and reports, per case and program, the
# median elapsed time and the median peak memory (GNU time) over the runs:
#   capacity  30 variables, 150 years per data set, daily data, moving window of half-width 15
#             (4650 values per calendar-day sample), every switch of the nesting table on (the
#             triannual row included), 3 iterations;
#   floor     the same data with every switch 0: reading, wet-day adjustment, the four statistics
#             files and writing;
#   cell      8 variables, 25 years, every switch on, 3 iterations.
#
#   tools/bench_run.sh [--base BASE_BUILD] [--runs N] [--case NAME]... BUILD_DIR
#                      [velbrin|askarn|both] [WORK_DIR]
#
# BUILD_DIR holds the built programs (apps/velbrin, apps/askarn, tools/make_example_data). With
# --base, the programs of BASE_BUILD run too, interleaved with those of BUILD_DIR run by run (so
# that a changing load on the machine meets both alike), and every file the two write is compared
# byte for byte. --runs (default 1) runs of each; --case (default: all three) picks cases. WORK_DIR
# (default: a fresh temporary directory, removed afterwards) receives the data and the runs.
set -euo pipefail

usage() {
  echo "usage: $0 [--base BASE_BUILD] [--runs N] [--case capacity|floor|cell]... BUILD_DIR" \
    "[velbrin|askarn|both] [WORK_DIR]" >&2
  exit 2
}

base=""
runs=1
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    --base)
      [ $# -ge 2 ] || usage
      base=$(cd "$2" && pwd)
      shift 2
      ;;
    --runs)
      [ $# -ge 2 ] || usage
      runs=$2
      shift 2
      ;;
    --case)
      [ $# -ge 2 ] || usage
      case "$2" in
        capacity | floor | cell) chosen+=("$2") ;;
        *)
          echo "$0: the case is capacity, floor or cell, not $2" >&2
          exit 2
          ;;
      esac
      shift 2
      ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || usage
case "$runs" in
  '' | *[!0-9]* | 0)
    echo "$0: --runs takes a positive number, not $runs" >&2
    exit 2
    ;;
esac
build=$(cd "$1" && pwd)
which=${2:-velbrin}
case "$which" in
  velbrin | askarn) programs=("$which") ;;
  both) programs=(velbrin askarn) ;;
  *)
    echo "$0: the program is velbrin, askarn or both, not $which" >&2
    exit 2
    ;;
esac
[ ${#chosen[@]} -gt 0 ] || chosen=(capacity floor cell)

builds=("$build")
[ -n "$base" ] && builds=("$base" "$build")
generator="$build/tools/make_example_data"
for program in "$generator" $(for b in "${builds[@]}"; do
  for p in "${programs[@]}"; do echo "$b/apps/$p"; done
done); do
  if [ ! -x "$program" ]; then
    echo "$0: $program is not built" >&2
    exit 2
  fi
done
if [ ! -x /usr/bin/time ]; then
  echo "$0: /usr/bin/time (GNU time) is needed for the peak memory" >&2
  exit 2
fi

if [ $# -ge 3 ]; then
  work=$(mkdir -p "$3" && cd "$3" && pwd)
else
  work=$(mktemp -d /tmp/bench_run_XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

# Sets every row of the nesting table of a control file to the five switches given.
set_switches() {
  local row label
  for row in Daily Monthly Quarterly Annual Triannual; do
    label=$(printf '%-12s' "$row")
    sed -i -e "s/^\($label\).*/\1$2/" "$1"
  done
}

# make_case NAME: the data and the control file of one case in WORK_DIR/NAME/data.
make_case() {
  local data="$work/$1/data"
  mkdir -p "$data"
  case "$1" in
    capacity | floor)
      "$generator" --out "$data" --kind daily --nvar 30 --years 150 --control --iterations 3 \
        >/dev/null
      ;;
    cell)
      "$generator" --out "$data" --kind daily --nvar 8 --years 25 --control --iterations 3 \
        >/dev/null
      ;;
  esac
  if [ "$1" = floor ]; then
    set_switches "$data/basic.dat" "0     0         0           0            0"
  else
    set_switches "$data/basic.dat" "1     1         1           1            1"
  fi
}

# One run in a fresh directory beside the data; appends "seconds kilobytes" to the case's figures.
run_once() {
  local case_name=$1 program=$2 side=$3 build_dir=$4 dir
  dir="$work/$case_name/$program.$side"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$work/$case_name/data/basic.dat" "$dir/"
  for series in "$work/$case_name/data/"*.dat; do
    [ "$(basename "$series")" = basic.dat ] || ln -s "$series" "$dir/"
  done
  (cd "$dir" && /usr/bin/time -f '%e %M' -o ../time.txt "$build_dir/apps/$program" \
    >console.txt 2>stderr.txt) || {
    echo "$0: $build_dir/apps/$program failed on the $case_name case:" >&2
    cat "$dir/stderr.txt" "$work/$case_name/time.txt" >&2
    exit 1
  }
  cat "$work/$case_name/time.txt" >>"$work/$case_name/$program.$side.figures"
}

# Median of the first (column 1) or second (column 2) figure of a figures file.
median() {
  sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

failures=0
printf '%-9s %-8s %-5s %12s %14s\n' case program build seconds "peak MB"
for case_name in "${chosen[@]}"; do
  make_case "$case_name"
  for program in "${programs[@]}"; do
    rm -f "$work/$case_name/$program".*.figures
    for ((r = 1; r <= runs; ++r)); do
      [ -n "$base" ] && run_once "$case_name" "$program" base "$base"
      run_once "$case_name" "$program" new "$build"
    done
    for side in base new; do
      [ "$side" = base ] && [ -z "$base" ] && continue
      figures="$work/$case_name/$program.$side.figures"
      printf '%-9s %-8s %-5s %12s %14s\n' "$case_name" "$program" "$side" \
        "$(median "$figures" 1)" "$(awk -v k="$(median "$figures" 2)" 'BEGIN { printf "%.0f", k / 1024 }')"
    done
    if [ -n "$base" ]; then
      if diff -r "$work/$case_name/$program.base" "$work/$case_name/$program.new" >/dev/null; then
        echo "          every file of $program is byte-identical between the builds"
      else
        echo "          DIFFERS:"
        diff -rq "$work/$case_name/$program.base" "$work/$case_name/$program.new" |
          sed 's/^/            /' || true
        failures=$((failures + 1))
      fi
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
