#!/usr/bin/env bash
# Runs every fuzz target (or those named) at the same time for SECONDS each, from its seed corpus
# with the readers' dictionary. A finding (crash, hang, leak, sanitizer report, a run-ending
# message or a warning that is not one printable line) fails the run and prints the input that
# reproduces it.
#
#   fuzz/run.sh SECONDS [BUILD_DIR [TARGET...]]     (BUILD_DIR default: build-fuzz)
#
# The corpus grown by a run is kept in BUILD_DIR/fuzz/corpus/<target>; the seeds in fuzz/corpus
# are never changed. A reproducing input is run again with: BUILD_DIR/fuzz/<target>_fuzz FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  echo "usage: $0 SECONDS [BUILD_DIR [TARGET...]]" >&2
  exit 2
fi
seconds=$1
build=${2:-build-fuzz}
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(control_file series_reader freeform stats_readback)
build=$(cd "$build" && pwd)

pids=()
for target in "${targets[@]}"; do
  program="$build/fuzz/${target}_fuzz"
  if [ ! -x "$program" ]; then
    echo "$0: $program is not built (cmake --workflow --preset fuzz)" >&2
    exit 2
  fi
  corpus="$build/fuzz/corpus/$target"
  findings="$build/fuzz/findings/$target"
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  # -timeout: an input that takes 10 s is a hang; -error_exitcode: every finding fails the run.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -error_exitcode=77 \
    -dict=fuzz/readers.dict -artifact_prefix="$findings/" -print_final_stats=1 \
    "$corpus" "fuzz/corpus/$target" >"$build/fuzz/$target.log" 2>&1 &
  pids+=($!)
done

failures=0
for k in "${!targets[@]}"; do
  target=${targets[$k]}
  log="$build/fuzz/$target.log"
  status=0
  wait "${pids[$k]}" || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  echo "$target: ${runs:-?} inputs, ${speed:-?} per second, $coverage, exit status $status"
  findings="$build/fuzz/findings/$target"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
    failures=$((failures + 1))
    echo "---- $target FAILED; the end of its log ($log):"
    grep -v '^#[0-9]' "$log" | tail -60
    for input in "$findings"/*; do
      [ -f "$input" ] || continue
      echo "---- reproducing input $input ($(wc -c <"$input") bytes), escaped:"
      od -An -c -v "$input" | head -40
      echo "---- run it again with: $build/fuzz/${target}_fuzz $input"
    done
  fi
done
if [ "$failures" -gt 0 ]; then
  echo "$failures fuzz target(s) found a fault"
  exit 1
fi
echo "no findings in ${#targets[@]} fuzz target(s), $seconds s each"
