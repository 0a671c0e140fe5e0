#!/bin/sh
# Two builds of zarvinek-check side by side on the sites of bench/speed.sh:
# for each site, mode and job count, one hyperfine run that times both
# programs (alternating their batches), and the ratio of the new median
# to the old. For a change that must keep the speed it had.
#
#   bench/speed_pair.sh OLD_ZARVINEK_CHECK NEW_ZARVINEK_CHECK
#
# Environment: BUILD (build: where bench/growth.sh keeps the generated site
# of 100,000 pages), RUNS (10), LARGE_RUNS (5, for the generated site),
# ROUNDS (2: each pair is timed this many times, old and new alternating),
# CORES (10-13: the first for --jobs 1, all of them for --jobs 4).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "${1:?usage: speed_pair.sh OLD NEW}")
new=$(realpath "${2:?usage: speed_pair.sh OLD NEW}")
build=$(cd "$here/${BUILD:-build}" && pwd)
runs=${RUNS:-10}
large_runs=${LARGE_RUNS:-5}
rounds=${ROUNDS:-2}
cores=${CORES:-10-13}
one_core=${cores%%[-,]*}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python=/usr/bin/python3

set -- "python3.11-doc=/usr/share/doc/python3.11/html/index.html" \
  "libstdc++-12-doc=/usr/share/doc/libstdc++-12-doc/libstdc++/index.html" \
  "100,000 pages=$build/growth/site-100000/index.html"

# The medians of the old and the new command, timed in alternating rounds.
medians() {
  count=$1 old_command=$2 new_command=$3
  : >"$work/old.txt"
  : >"$work/new.txt"
  round=0
  while [ "$round" -lt "$rounds" ]; do
    hyperfine --style none --warmup 1 --runs "$count" -i --export-json "$work/run.json" \
      "$old_command" "$new_command" >/dev/null 2>&1
    "$python" -c 'import json, sys
results = json.load(open(sys.argv[1]))["results"]
open(sys.argv[2], "a").write("\n".join("%.6f" % t for t in results[0]["times"]) + "\n")
open(sys.argv[3], "a").write("\n".join("%.6f" % t for t in results[1]["times"]) + "\n")' \
      "$work/run.json" "$work/old.txt" "$work/new.txt"
    round=$((round + 1))
  done
  for side in old new; do
    sort -g "$work/$side.txt" | awk '{ t[NR] = $1 } END { printf "%.3f ", (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }'
  done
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
