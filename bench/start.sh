#!/bin/sh
# What a run costs before and around its work: the start of zarvinek-check
# beside the start of a process that does nothing (/bin/true), on one core,
# warm. Rows: --version, a one-page site in the default mode (with --jobs 1
# and with a worker for every core in CORES) and with --web. A small site
# checked in CI pays these on every call. Prints the median wall time of
# each (whole process, hyperfine -N, no shell), its ratio to /bin/true, its
# minor page faults and its peak memory, and the libraries the dynamic
# loader mapped for --version.
#
#   bench/start.sh
#
# Environment: BUILD (build), RUNS (300), CORES (2-5: the first for the
# one-core rows, all of them for the row with workers).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$here" && cd "${BUILD:-build}" && pwd)
runs=${RUNS:-300}
cores=${CORES:-2-5}
one_core=${cores%%[-,]*}
work="$build/start"
zarvinek="$build/cli/zarvinek-check"
python=/usr/bin/python3
mkdir -p "$work/site"

"$here/tools/install-deps" time hyperfine
if [ ! -x "$zarvinek" ]; then
  echo "start.sh: $zarvinek is not built; run 'make bench-build' first" >&2
  exit 1
fi

# The one-page site: a link to itself, one to a second page, one missing.
printf '<a href="index.html">self</a> <a href="b.html">b</a> <a href="gone.html">gone</a>\n' \
  >"$work/site/index.html"
printf '<p>b</p>\n' >"$work/site/b.html"
page="$work/site/index.html"

# The median wall time in milliseconds of the command $2, pinned to $1.
median_ms() {
  taskset -c "$1" hyperfine -N --style none --warmup 20 --runs "$runs" -i \
    --export-json "$work/run.json" "$2" >/dev/null 2>&1
  "$python" -c 'import json, sys; print("%.2f" % (1000 * json.load(open(sys.argv[1]))["results"][0]["median"]))' \
    "$work/run.json"
}

# "FAULTS PEAK_KIB" of one run of the command $2, pinned to $1.
faults_and_peak() {
  # shellcheck disable=SC2086
  taskset -c "$1" /usr/bin/time -f '%R %M' -o "$work/time" $2 >/dev/null 2>/dev/null || true
  tail -n 1 "$work/time"
}

floor=$(median_ms "$one_core" /bin/true)
echo "| run | wall ms | x /bin/true | minor faults | peak MiB |"
echo "|---|---|---|---|---|"
row() {
  name=$1 on=$2 command=$3
  wall=$(median_ms "$on" "$command")
  set -- $(faults_and_peak "$on" "$command")
  ratio=$(echo "$wall $floor" | awk '{ printf "%.2f", $1 / $2 }')
  peak=$(echo "$2" | awk '{ printf "%.1f", $1 / 1024 }')
  echo "| $name | $wall | $ratio | $1 | $peak |"
}
row "/bin/true" "$one_core" /bin/true
row "zarvinek-check --version" "$one_core" "$zarvinek --version"
row "one page, --jobs 1" "$one_core" "$zarvinek --jobs 1 $page"
row "one page, --jobs of cores $cores" "$cores" "$zarvinek $page"
row "one page, --web" "$one_core" "$zarvinek --web $page"
echo
libraries=$(LD_DEBUG=files "$zarvinek" --version 2>&1 | grep -c 'calling init:' || true)
echo "Libraries initialised by the dynamic loader for --version: $libraries"
echo "Pinned to core $one_core (workers: $cores); $(nproc) cores; medians of $runs runs."
