#!/bin/sh
# Whether more threads ever cost time: the default jobs against --jobs 1 on
# machines of 1, 2, 4, 8 and all cores (taskset), in both modes, on the
# four documentation sites and generated sites of 20,000 and 100,000 pages:
#   zarvinek-check [--web] --follow --show-all --stats INDEX
# with no --jobs and with --jobs 1, timed in one hyperfine call (the two in
# turn), the median wall time of each and their ratio (at most 1 is the
# aim). With BEFORE (another build directory) the same for that build,
# beside it.
#
#   bench/jobs.sh
#
# Environment: BUILD (build), BEFORE (none), RUNS (5), LARGE_RUNS (3, for
# the generated sites), FIRST_CORE (1: the core sets are FIRST_CORE,
# FIRST_CORE..+1, ..+3, ..+7 and every core; a set that the machine does
# not have is left out).
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
absolute() { case $1 in /*) (cd "$1" && pwd) ;; *) (cd "$here/$1" && pwd) ;; esac; }
build=$(absolute "${BUILD:-build}")
before=
[ -n "${BEFORE:-}" ] && before=$(absolute "$BEFORE")
runs=${RUNS:-5}
large_runs=${LARGE_RUNS:-3}
first=${FIRST_CORE:-1}
work="$build/jobs"
generator="$build/bench/docs_site_generator"
python=/usr/bin/python3
mkdir -p "$work" "$build/growth"

"$here/tools/install-deps" hyperfine python3.11-doc libstdc++-12-doc libboost1.81-doc cmake-doc
for program in "$build/cli/zarvinek-check" "$generator" ${before:+"$before/cli/zarvinek-check"}; do
  if [ ! -x "$program" ]; then
    echo "jobs.sh: $program is not built; run 'make bench-build' first" >&2
    exit 1
  fi
done

cores=$(nproc)
sets=
for count in 1 2 4 8; do
  last=$((first + count - 1))
  [ "$last" -lt "$cores" ] || continue
  if [ "$count" = 1 ]; then sets="$sets $first"; else sets="$sets $first-$last"; fi
done
sets="$sets 0-$((cores - 1))"

for pages in 20000 100000; do
  site="$build/growth/site-$pages"
  if [ ! -f "$site/index.html" ]; then
    echo "jobs.sh: writing a site of $pages pages" >&2
    rm -rf "$site"
    "$generator" "$site" "$pages"
  fi
done

set -- "python3.11-doc=/usr/share/doc/python3.11/html/index.html" \
  "libstdc++-12-doc=/usr/share/doc/libstdc++-12-doc/libstdc++/index.html" \
  "libboost1.81-doc=/usr/share/doc/libboost1.81-doc/doc/html/index.html" \
  "cmake-doc=/usr/share/doc/cmake-doc/html/index.html" \
  "20,000 pages=$build/growth/site-20000/index.html" \
  "100,000 pages=$build/growth/site-100000/index.html"

# "DEFAULT ONE RATIO" of the zarvinek-check in $1 with the flags $2 on $3,
# pinned to the cores $4, $5 runs of each.
compare() {
  hyperfine -N --style none --warmup 1 --runs "$5" -i --export-json "$work/run.json" \
    "taskset -c $4 $1/cli/zarvinek-check $2 $3" \
    "taskset -c $4 $1/cli/zarvinek-check --jobs 1 $2 $3" >/dev/null 2>&1
  "$python" -c '
import json, sys
a, b = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print("%.3f s | %.3f s | %.2f" % (a, b, a / b))' "$work/run.json"
}

header="| cores | site | mode | default | --jobs 1 | default / --jobs 1 |"
rule="|---|---|---|---|---|---|"
if [ -n "$before" ]; then
  header="$header before: default | before: --jobs 1 | before: default / --jobs 1 |"
  rule="$rule---|---|---|"
fi
echo "$header"
echo "$rule"
for set in $sets; do
  for entry in "$@"; do
    name=${entry%%=*}
    index=${entry#*=}
    count=$runs
    case "$name" in *pages) count=$large_runs ;; esac
    for mode in default --web; do
      flags="--follow --show-all --stats"
      [ "$mode" = --web ] && flags="--web $flags"
      row="| $set | $name | $mode | $(compare "$build" "$flags" "$index" "$set" "$count") |"
      [ -n "$before" ] && row="$row $(compare "$before" "$flags" "$index" "$set" "$count") |"
      echo "$row"
    done
  done
done
echo
echo "Wall times: median of $runs warm runs ($large_runs for the generated sites), the default"
echo "and --jobs 1 in one hyperfine call, pinned with taskset to the cores of the first column;"
echo "$cores cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), load $(cut -d' ' -f1-3 /proc/loadavg)."
