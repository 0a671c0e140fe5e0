#!/bin/sh
# Two builds of zarvinek-check side by side on the sites of bench/speed.sh:
# for each site, mode and job count, both programs timed warm, run after
# run in turn, and the ratio of the new median to the old. For a change
# that must keep the speed it had.
#
#   bench/speed_pair.sh OLD_ZARVINEK_CHECK NEW_ZARVINEK_CHECK
#
# Environment: BUILD (build: where bench/growth.sh keeps the generated site
# of 100,000 pages), RUNS (20), LARGE_RUNS (8, for the generated site),
# CORES (10-13: the first for --jobs 1, all of them for --jobs 4).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "${1:?usage: speed_pair.sh OLD NEW}")
new=$(realpath "${2:?usage: speed_pair.sh OLD NEW}")
build=$(cd "$here/${BUILD:-build}" && pwd)
runs=${RUNS:-20}
large_runs=${LARGE_RUNS:-8}
cores=${CORES:-10-13}
one_core=${cores%%[-,]*}
python=/usr/bin/python3

set -- "python3.11-doc=/usr/share/doc/python3.11/html/index.html" \
  "libstdc++-12-doc=/usr/share/doc/libstdc++-12-doc/libstdc++/index.html" \
  "100,000 pages=$build/growth/site-100000/index.html"

# The medians of the old and the new command, each run once warm and then
# $1 times, the two alternating run by run, so that whatever else the
# machine does falls on both alike.
medians() {
  "$python" - "$1" "$2" "$3" <<'PYTHON'
import statistics, subprocess, sys, time
count, commands = int(sys.argv[1]), sys.argv[2:]
def run(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=False)
    return time.perf_counter() - start
for command in commands:
    run(command)
times = [[], []]
for _ in range(count):
    for side, command in enumerate(commands):
        times[side].append(run(command))
print(" ".join("%.3f" % statistics.median(t) for t in times))
PYTHON
}

echo "| site | mode | jobs | old (s) | new (s) | new / old |"
echo "|---|---|---|---|---|---|"
for entry in "$@"; do
  name=${entry%%=*}
  index=${entry#*=}
  if [ ! -f "$index" ]; then
    echo "speed_pair.sh: $index is missing (bench/growth.sh writes the generated site)" >&2
    exit 1
  fi
  count=$runs
  case "$name" in *pages) count=$large_runs ;; esac
  for mode in default web; do
    web=
    [ "$mode" = web ] && web=--web
    for jobs in 1 4; do
      pin=$cores
      [ "$jobs" = 1 ] && pin=$one_core
      options="$web --jobs $jobs --follow --show-all --stats $index"
      both=$(medians "$count" "taskset -c $pin $old $options >/dev/null 2>&1" \
        "taskset -c $pin $new $options >/dev/null 2>&1")
      old_median=${both%% *}
      new_median=$(echo "$both" | awk '{ print $2 }')
      ratio=$(awk -v a="$new_median" -v b="$old_median" 'BEGIN { printf "%.3f", a / b }')
      echo "| $name | $mode | $jobs | $old_median | $new_median | $ratio |"
    done
  done
done
