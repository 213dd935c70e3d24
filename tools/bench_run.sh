#!/bin/sh
# Times one whole run of velbrin (default) or askarn at capacity: 30 variables, 150 years per data set, daily data with a
# moving window of half-width 15 (4650 values per calendar-day sample), every switch of the
# nesting table on, 3 iterations. Reports the elapsed time and the peak memory.
#
#   tools/bench_run.sh BUILD_DIR [velbrin|askarn] [WORK_DIR]
#
# BUILD_DIR holds the built programs (apps/velbrin, tools/make_example_data); WORK_DIR (default: a
# fresh temporary directory, removed afterwards) receives the data and the run's files.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [velbrin|askarn] [WORK_DIR]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
name=${2:-velbrin}
case "$name" in
  velbrin | askarn) ;;
  *)
    echo "$0: the program is velbrin or askarn, not $name" >&2
    exit 2
    ;;
esac
velbrin="$build/apps/$name"
generator="$build/tools/make_example_data"
for program in "$velbrin" "$generator"; do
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
  work="$3"
  mkdir -p "$work"
else
  work=$(mktemp -d /tmp/${name}_bench_XXXXXX)
  trap 'rm -rf "$work"' EXIT
fi

"$generator" --out "$work" --kind daily --nvar 30 --years 150 --control --iterations 3
# Every switch on, the triannual row included.
sed -i -e 's/^\(Daily       \).*/\11     1         1           1            1/' \
  -e 's/^\(Monthly     \).*/\11     1         1           1            1/' \
  -e 's/^\(Quarterly   \).*/\11     1         1           1            1/' \
  -e 's/^\(Annual      \).*/\11     1         1           1            1/' \
  -e 's/^\(Triannual   \).*/\11     1         1           1            1/' "$work/basic.dat"

cd "$work"
/usr/bin/time -v "$velbrin" >console.txt 2>time.txt || {
  cat time.txt >&2
  exit 1
}
tail -n 4 console.txt
grep -E 'Elapsed \(wall clock\)|Maximum resident set size|User time|System time' time.txt
